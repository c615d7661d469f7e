#include "assistant/LocalCaptions.h"

#include <functional>
#include <memory>
#include <set>

#include "analysis/CaptionCommands.h"
#include "analysis/MediaAnalysis.h"
#include "analysis/Transcripts.h"
#include "assistant/LocalTitle.h"
#include "assistant/LocalWords.h"
#include "editor/EditorModel.h"
#include "media/MediaStore.h"

namespace lumivane {

namespace {

using namespace Qt::Literals::StringLiterals;

// How long one sound file's transcript is waited for.
constexpr double transcriptLimit = 60;

std::string captionCount(std::size_t n) { return std::to_string(n) + " caption" + (n == 1 ? "" : "s"); }

// Undo steps, counting a pending gesture as the step it becomes when it ends.
std::size_t undoDepth(const EditorModel& editor) {
    return editor.history().undoStack().size() + (editor.liveSnapshot() ? 1 : 0);
}

// The words the captions readers read: the request without the quoted title it holds. A quote asked for
// by the caption word alone ("caption it "Hello"") is that title itself, and then there is no captions
// request at all (none). A quote beside a title word leaves the words around it: "a title "Build Day"
// and captions" asks for both, while a title quoting a caption word ("title "Captions 101"") does not.
std::optional<QString> captionWords(const QString& request) {
    if (!localwords::quotedText(request)) return request;
    if (!localwords::namesTitle(request)) return std::nullopt;
    return localwords::withoutQuotedText(request);
}

bool removalWords(const QString& words) {
    return localwords::anyContained({"remove"_L1, "delete"_L1, "take off"_L1, "take away"_L1, "get rid"_L1,
                                     "no caption"_L1, "no subtitle"_L1, "without caption"_L1, "without subtitle"_L1,
                                     "turn off"_L1, "hide the caption"_L1, "hide caption"_L1},
                                    words.toLower());
}

}  // namespace

bool isRemoveCaptionsRequest(const QString& request) {
    return removalWords(localwords::withoutQuotedText(request));
}

bool asksForCaptions(const QString& request) {
    const std::optional<QString> words = captionWords(request);
    return words && localwords::anyContained({"caption"_L1, "subtitle"_L1}, words->toLower()) && !removalWords(*words);
}

bool isLocalCaptionsRequest(const QString& request, const Project& project, CombinedWith combined) {
    const std::optional<QString> words = captionWords(request);
    if (!words || !localwords::anyContained({"caption"_L1, "subtitle"_L1, "closed caption"_L1, "transcribe the"_L1,
                                             "words on screen as they talk"_L1},
                                            words->toLower()))
        return false;
    if (isFreshCutRequest(request, combined)) return false;
    if (removalWords(*words)) return true;
    return project.clips.find([](const Clip& c) { return c.kind == ClipKind::audio; }) != nullptr;
}

UuidSet localCaptionTargets(const Project& project, const std::vector<Uuid>& selected) {
    UuidSet targets = captionTargets(project, UuidSet(selected.begin(), selected.end()));
    if (targets.empty()) targets = speechClips(project);
    return unlockedClips(project, targets);
}

TranscriptLookup editorTranscripts(EditorModel& editor, Transcripts& store) {
    MediaStore& media = editor.media();
    return [&media, &store](const MediaAsset& asset) { return MediaAnalysis::transcript(media, asset, store); };
}

MainTask<void> awaitCaptionTranscripts(EditorModel& editor, Project project, UuidSet targets, Transcripts& store,
                                       std::function<bool()> goOn) {
    std::set<std::string> awaited;
    for (const Clip& c : project.clips) {
        if (!targets.contains(c.id) || !c.assetID) continue;
        // Read after every wait: the media may have been opened, replaced or closed meanwhile.
        const std::optional<std::string> url = editor.media().audioURL(*c.assetID);
        if (!url || !awaited.insert(*url).second) continue;
        auto begin = [&store, path = *url](std::function<void(std::shared_ptr<const Transcript>)> done) {
            store.ready(path, transcriptLimit, std::move(done));
        };
        co_await whenCalled<std::shared_ptr<const Transcript>>(begin);
        if (goOn && !goOn()) co_return;
    }
}

LocalPointed::Outcome runLocalCaptions(const QString& request, const MagicPointers& pointers, const Project& project,
                                       const TranscriptLookup& lookup) {
    if (isRemoveCaptionsRequest(request)) {
        if (!project.captions) return {std::nullopt, "There are no captions to remove."};
        return {MagicPlan::schedule(project, {MagicEdit::change("No captions", clearCaptions)}), "Removed the captions."};
    }

    const UuidSet targets = localCaptionTargets(project, pointers.selected);
    if (targets.empty())
        return {std::nullopt, "There's no one talking to caption. Pick a clip with sound and ask again."};

    Project captioned = project;
    addCaptions(captioned, targets);
    const std::size_t blocks = lookup ? captionBlocksUsing(captioned, lookup).size() : 0;

    const Clip* shown = project.clips.find([&](const Clip& c) { return targets.contains(c.id); });
    const MagicEdit edit = MagicEdit::change(shown->id, "Captions", [targets](Project& p) { addCaptions(p, targets); });
    std::string said = blocks > 0 ? "Captioned what's said: " + captionCount(blocks) + " on the caption track."
                                  : std::string("Added a caption track, but no speech was heard in ") +
                                        (targets.size() == 1 ? "that clip" : "those clips") + ".";
    return {MagicPlan::schedule(project, {edit}), std::move(said)};
}

MainTask<std::string> captionTheCut(EditorModel& editor, Transcripts& store) {
    const Project before = editor.project();
    const UuidSet targets = unlockedClips(before, speechClips(before));
    if (targets.empty()) co_return "No one talks in the cut, so there are no captions.";
    const std::size_t depth = undoDepth(editor);

    co_await awaitCaptionTranscripts(editor, before, targets, store);

    // The top undo step is the show's only while nothing was edited, undone or redone during the wait;
    // joining anything else would let one Undo take back a step the person made, or lose a redo.
    editor.endLiveEdit();
    const bool showStepOnTop = editor.history().canUndo() && undoDepth(editor) == depth && editor.project() == before;
    if (showStepOnTop)
        editor.commitIntoLastStep([&targets](Project& p) { addCaptions(p, targets); });
    else
        editor.commitAddCaptions(targets);

    const std::size_t blocks = editor.captionBlocks().size();
    if (blocks == 0) co_return "Added a caption track, but no speech was heard in the cut.";
    co_return "Captioned what's said: " + captionCount(blocks) + ".";
}

}  // namespace lumivane
