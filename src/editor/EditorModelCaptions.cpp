// EditorModel: the caption lane's selection, caption text and style edits, and the caption blocks.
#include <functional>

#include "analysis/CaptionCommands.h"
#include "analysis/Transcripts.h"
#include "editor/EditorModel.h"
#include "media/MediaStore.h"
#include "model/Hashing.h"

namespace lumivane {

namespace {

constexpr auto mix = hashCombine;

// What the caption blocks are made from besides the transcripts: the captioned clips, the fixes and
// the count of transcripts that have arrived. The style is left out: restyling reuses the blocks.
std::size_t captionBlocksKey(const Project& project, int transcriptVersion) {
    std::size_t key = 0;
    const std::vector<Clip> clips = captionedClips(project);
    mix(key, clips.size());
    for (const Clip& c : clips) mix(key, hashValue(c));
    if (project.captionFixes) {
        // The 1 or 0 keeps a project with an empty fixes table apart from one with no table at
        // all.
        mix(key, 1);
        for (const auto& [assetID, fixes] : **project.captionFixes) {
            mix(key, std::hash<Uuid>{}(assetID));
            // The count marks where one asset's fixes end and the next asset's begin.
            mix(key, fixes.size());
            for (const CaptionFix& fix : fixes) mix(key, hashValue(fix));
        }
    } else {
        mix(key, 0);
    }
    mix(key, static_cast<std::size_t>(transcriptVersion));
    return key;
}

}  // namespace

// Clips and captions are not selected together: any clip selection is dropped before the keys are
// set. Picking captions also ends the focus that focusCaptions() sets.
void EditorModel::selectCaptions(std::set<std::string> keys) {
    if (!selection_.empty()) setSelection({});
    setCaptionSelection(std::move(keys));
    setCaptionsFocused(false);
}

void EditorModel::clearCaptionSelection() {
    if (!captionSelection_.empty()) setCaptionSelection({});
    if (captionsFocused_) setCaptionsFocused(false);
}

void EditorModel::focusCaptions() {
    if (!selection_.empty()) setSelection({});
    setCaptionSelection({});
    setCaptionsFocused(true);
}

// Blocks are copied out first, because captionBlocks() returns a reference into the cache and the
// selection that filters them is emptied before the commit. Keys that match no current block are
// ignored; if none match, the selection stays as it was.
void EditorModel::deleteSelectedCaptions() {
    std::vector<CaptionBlock> picked;
    for (const CaptionBlock& block : captionBlocks())
        if (captionSelection_.count(block.key())) picked.push_back(block);
    if (picked.empty()) return;
    setCaptionSelection({});
    commitClearCaptionText(picked);
}

// With no ids the clip selection is used; a set that is given but empty is taken as it is. Locked
// clips are filtered out before the commit, so nothing is committed when no target remains.
void EditorModel::removeCaptions(std::optional<UuidSet> ids) {
    const UuidSet targets = unlockedClips(project_, captionTargets(project_, ids ? *ids : selection_));
    if (targets.empty()) return;
    commit([&](Project& p) { lumivane::removeCaptions(p, targets); });
}

// Locked clips count here, though removeCaptions() skips them.
bool EditorModel::anyTargetCaptioned(const UuidSet& ids) const {
    const UuidSet targets = captionTargets(project_, ids);
    return project_.clips.find([&](const Clip& c) { return targets.count(c.id) && c.isCaptioned(); }) != nullptr;
}

bool EditorModel::captionsTranscribing() const {
    const Transcripts& store = *transcripts_;
    for (const Clip& c : captionedClips(project_)) {
        if (!c.assetID) continue;
        const std::optional<std::string> url = media_->audioURL(*c.assetID);
        // A clip without an audio URL counts as pending only while its asset is still opening;
        // otherwise it is passed over and the next clip is checked.
        if (!url) {
            if (media_->opening.count(*c.assetID)) return true;  // its transcript is looked for once it opens
            continue;
        }
        const std::optional<Transcripts::State> state = store.state(*url);
        if (state == Transcripts::State::waiting || state == Transcripts::State::working) return true;
    }
    return false;
}

void EditorModel::transcriptsDidChange() {
    // The count goes up before the signal, so a listener that calls captionBlocks() gets a new
    // key: going from 3 to 4 makes the blocks stored under 3 stale.
    ++transcriptVersion;
    scheduleRebuild();
    emit transcriptsChanged();
}

void EditorModel::editCaptionText(const CaptionBlock& block, const std::string& text) {
    // Blank text is ignored here; emptying a caption goes through commitClearCaptionText(), which
    // passes an empty string to editCaption().
    if (isBlank(text)) return;
    liveEdit(false, [&](Project& p) { editCaption(p, block, text); });
}

// autoEnd matters only for live changes; otherwise the change goes through a single commit.
void EditorModel::setCaptionStyle(bool live, bool autoEnd, const std::function<void(CaptionStyle&)>& change) {
    if (!project_.captions) return;
    if (!live) {
        commitCaptionStyle(change);
        return;
    }
    liveEdit(autoEnd, [&](Project& p) {
        if (p.captions) change(p.captions->style);
    });
}

// The result refers to the cache, and a later call under a changed key replaces its contents. Copy
// the blocks to keep them across an edit.
const std::vector<CaptionBlock>& EditorModel::captionBlocks() {
    static const std::vector<CaptionBlock> none;
    if (!project_.captions) return none;
    const std::size_t key = captionBlocksKey(project_, transcriptVersion);
    if (captionCache && captionCache->key == key) return captionCache->blocks;
    std::vector<CaptionBlock> blocks = captionBlockMaker ? captionBlockMaker(project_, *media_) : std::vector<CaptionBlock>{};
    captionCache = CaptionCache{key, std::move(blocks)};
    return captionCache->blocks;
}

// --- Commit entries --------------------------------------------------------------------------------------

void EditorModel::commitClearCaptionText(const std::vector<CaptionBlock>& blocks) {
    // One commit covers all the blocks, however many were picked.
    commit([&](Project& p) {
        for (const CaptionBlock& block : blocks) editCaption(p, block, "");
    });
}

void EditorModel::commitCaptionStyle(const std::function<void(CaptionStyle&)>& change) {
    commit([&](Project& p) {
        if (p.captions) change(p.captions->style);
    });
}

void EditorModel::commitCaptionsHidden(bool hidden) {
    // Hiding keeps the captions in the project, and the flag is not part of the block key, so
    // captionBlocks() still returns the blocks.
    commit([&](Project& p) {
        if (p.captions) p.captions->hidden = hidden;
    });
}

void EditorModel::commitRemoveAllCaptions() {
    commit([](Project& p) { clearCaptions(p); });
}

}  // namespace lumivane
