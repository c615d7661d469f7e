// EditorModel: the clipboard, clips made for library items, inserting clips, and library drags.
#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/EditorModel.h"
#include "model/ClipDefaults.h"
#include "model/ClipOperations.h"
#include "model/ClipPlacement.h"
#include "model/Gaps.h"
#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace {

// Texts, solids and stills, and media the project does not hold, are placed this long.
constexpr double defaultItemLength = 5;

// The result follows project order, whatever order the ids were picked in; ids the project does
// not hold are ignored.
std::vector<Clip> clipsIn(const Project& project, const UuidSet& ids) {
    std::vector<Clip> clips;
    for (const Clip& c : project.clips)
        if (ids.count(c.id)) clips.push_back(c);
    return clips;
}

UuidSet idsOf(const std::vector<Clip>& clips) {
    UuidSet ids;
    for (const Clip& c : clips) ids.insert(c.id);
    return ids;
}

// The clips moved together so that the earliest starts at 0, as the clipboard holds them.
std::vector<Clip> startingAtZero(std::vector<Clip> clips) {
    // With no clips neither loop runs, so the infinity is never subtracted. Clips starting at 4
    // and 6.5 come out at 0 and 2.5, their spacing kept.
    double first = std::numeric_limits<double>::infinity();
    for (const Clip& c : clips) first = std::min(first, c.start);
    for (Clip& c : clips) c.start -= first;
    return clips;
}

}  // namespace

// Partners are added before locked clips are dropped, so a selected clip on a locked track still
// brings in a partner on an unlocked one. Reversing the two steps would lose that partner.
std::vector<Clip> EditorModel::copyableSelection() const {
    return clipsIn(project_, unlockedClips(project_, withLinked(project_, selection_)));
}

// Gives the same answer as asking whether copyableSelection is empty, but without building the
// sets and copying clips. The first pass gathers links just from selected clips on locked tracks,
// since an unlocked one settles the matter at once.
bool EditorModel::hasCopyableSelection() const {
    if (selection_.empty()) return false;
    // A selected clip on an unlocked track will do; else a partner of one on an unlocked track.
    UuidSet links;
    for (const Clip& c : project_.clips) {
        if (!selection_.count(c.id)) continue;
        if (!isTrackLocked(project_, c.trackID)) return true;
        if (c.linkID) links.insert(*c.linkID);
    }
    if (links.empty()) return false;
    return project_.clips.find([&](const Clip& c) {
        return c.linkID && links.count(*c.linkID) && !isTrackLocked(project_, c.trackID);
    }) != nullptr;
}

// Media is cut down to whole frames: at 30 fps, 2.51 seconds is 75.3 frames, which floors to 75
// and gives 2.5 seconds.
double EditorModel::payloadLength(const DragPayload& payload) const {
    if (payload.kind != DragPayload::Kind::asset) return defaultItemLength;
    const MediaAsset* media = asset(project_, payload.assetID);
    if (!media || media->kind == MediaKind::image) return defaultItemLength;
    const double fps = project_.fps;
    // The small addition keeps a product such as 74.9999999, which is 75 frames but for
    // floating-point error, from losing a frame.
    const double frames = std::floor(media->contentLength() * fps + 1e-6);
    // Media shorter than one frame still gets one frame, so a clip never has zero length.
    return std::max(frames / fps, 1 / fps);
}

// Makes one copy with a new id, shifted by offset. The links map is shared by a batch: it maps
// each old link to its new one, so copied partners are linked to each other and not to the
// originals.
Clip EditorModel::placeCopy(const Clip& templ, std::map<Uuid, Uuid>& links, double offset) const {
    Clip copy = templ;
    copy.id = Uuid::random();
    if (templ.linkID) {
        // The empty Uuid is a placeholder that goes in just for a link not met before; the next
        // line then gives it a real value. A second clip with the same link finds that value and
        // reuses it.
        auto [entry, made] = links.try_emplace(*templ.linkID, Uuid());
        if (made) entry->second = Uuid::random();
        copy.linkID = entry->second;
    }
    copy.start = templ.start + offset;
    const Track* own = track(project_, copy.trackID);
    // The track can be missing when the copy came from another project. A missing or locked track
    // is replaced by the first unlocked one of the clip's sort, or by a new-track id that
    // createPendingTracks deals with when the clips are committed.
    if (!own || own->locked) {
        const bool sound = copy.kind == ClipKind::audio;
        const Track* usable = (sound ? project_.audioTracks : project_.videoTracks).find([](const Track& t) {
            return !t.locked;
        });
        copy.trackID = usable ? usable->id : (sound ? newAudioTrackID : newVideoTrackID);
    }
    return copy;
}

// The links map lives for one call, so two pastes of the same clips do not end up linked to each
// other.
std::vector<Clip> EditorModel::placeCopies(const std::vector<Clip>& templates, double offset) const {
    std::map<Uuid, Uuid> links;
    std::vector<Clip> copies;
    copies.reserve(templates.size());
    for (const Clip& templ : templates) copies.push_back(placeCopy(templ, links, offset));
    return copies;
}

// With nothing to copy, the clipboard keeps what it held.
void EditorModel::copyClips() {
    std::vector<Clip> clips = copyableSelection();
    if (clips.empty()) return;
    clipboard = startingAtZero(std::move(clips));
}

void EditorModel::cutClips() {
    const std::vector<Clip> clips = copyableSelection();
    if (clips.empty()) return;
    // The clipboard is filled before the commit removes the clips from the project.
    clipboard = startingAtZero(clips);
    const UuidSet ids = idsOf(clips);
    // The false means no ripple: the clips after the cut ones are not asked to close up.
    commit([&](Project& p) { lumivane::deleteClips(p, ids, false); });
}

void EditorModel::pasteClips() {
    // The clipboard outlives the document it was copied from: clips of media this project does not
    // hold are left out rather than pasted without their media.
    std::vector<Clip> templates;
    // Clips without an asset, such as texts and solids, pass the filter as they are.
    for (const Clip& c : clipboard)
        if (!c.assetID || asset(project_, c.assetID)) templates.push_back(c);
    // The clipboard starts at 0, so using the playhead as the offset puts the earliest clip there
    // and keeps the spacing of the rest.
    std::vector<Clip> copies = placeCopies(templates, playhead);
    if (copies.empty()) return;
    // The playhead goes to the latest end among the copies, so a further paste follows this one.
    // Pasting clips of 0 to 3 and 2 to 5 at 10 moves it to 15.
    double end = 0;
    for (const Clip& c : copies) end = std::max(end, c.end());
    insertClips(copies);
    seek(end);
}

// The copies go in as a block right after the latest end of the originals, leaving the clipboard
// alone. Clips at 2 to 4 and 3 to 6 are copied to start at 6 and 7.
void EditorModel::duplicate() {
    std::vector<Clip> clips = copyableSelection();
    if (clips.empty()) return;
    double last = -std::numeric_limits<double>::infinity();
    for (const Clip& c : clips) last = std::max(last, c.end());
    insertClips(placeCopies(startingAtZero(std::move(clips)), last));
}

// Media stays at the playhead and looks for a track with room there, falling back to a new one.
// Solids and texts take a free slot instead, whose start may differ from the playhead.
void EditorModel::addAtPlayhead(const DragPayload& payload) {
    const double length = payloadLength(payload);
    if (payload.kind == DragPayload::Kind::asset) {
        const double t = playhead;
        const Uuid video = freeTrack(project_, TrackKind::video, t, length).value_or(newVideoTrackID);
        const Uuid audio = freeTrack(project_, TrackKind::audio, t, length).value_or(newAudioTrackID);
        insertClips(makeClips(payload, video, audio, t));
        return;
    }
    const std::optional<FreeSlot> slot = freeVideoSlot(project_, playhead, length);
    if (!slot) {
        insertClips(makeClips(payload, newVideoTrackID, newAudioTrackID, playhead));
        return;
    }
    // Solids and texts use just the video track in makeClips; the audio id only fills the
    // parameter.
    const Uuid audio = project_.audioTracks.empty() ? newAudioTrackID : project_.audioTracks.front().id;
    insertClips(makeClips(payload, slot->track, audio, slot->start));
}

std::vector<Clip> EditorModel::makeClips(const DragPayload& payload, const Uuid& videoTrack, const Uuid& audioTrack,
                                         double time) const {
    const double length = payloadLength(payload);
    switch (payload.kind) {
        case DragPayload::Kind::solid: return {makeClip(ClipKind::solid, videoTrack, time, length)};
        case DragPayload::Kind::text: return {makeClip(ClipKind::text, videoTrack, time, length)};
        case DragPayload::Kind::asset: break;
    }
    // Media the project does not hold gives an empty list, which insertClips ignores without a
    // commit.
    const MediaAsset* media = asset(project_, payload.assetID);
    if (!media) return {};
    // The file's whole content: from where it starts, for the library length.
    auto assetClip = [&](ClipKind kind, const Uuid& track) {
        Clip c = makeClip(kind, track, time, length);
        c.assetID = media->id;
        // Content need not begin at second 0 of the file, so the source start is set from the
        // media. A still has no such position.
        if (kind != ClipKind::image) c.sourceStart = media->firstSecond();
        return c;
    };
    switch (media->kind) {
        case MediaKind::audio: return {assetClip(ClipKind::audio, audioTrack)};
        case MediaKind::image: return {assetClip(ClipKind::image, videoTrack)};
        case MediaKind::video: break;
    }
    Clip picture = assetClip(ClipKind::video, videoTrack);
    if (!media->hasAudio) return {picture};
    Clip sound = assetClip(ClipKind::audio, audioTrack);
    // One random id is made and given to both clips, which is what links picture and sound.
    picture.linkID = sound.linkID = Uuid::random();
    return {picture, sound};
}

// Commits first and then reads project_ back, because the new selection depends on which clips the
// commit really placed.
void EditorModel::insertClips(const std::vector<Clip>& clips) {
    if (clips.empty()) return;
    commitInsertClips(clips);
    // Only what is now on the timeline is selected (a clip on a track that does not exist is not).
    UuidSet placed;
    for (const Clip& c : clips)
        if (clip(project_, c.id)) placed.insert(c.id);
    setSelection(std::move(placed));
}

void EditorModel::commitInsertClips(const std::vector<Clip>& clips) {
    commit([&](Project& p) {
        UuidSet ids;
        for (const Clip& c : clips) {
            // A clip whose id repeats in the list or is already in the project is skipped, and its
            // id stays out of the set given to overwrite.
            if (ids.count(c.id) || clip(p, c.id)) continue;  // ids stay unique
            ids.insert(c.id);
            p.clips.push_back(c);
        }
        // New tracks are created before overwrite runs, so the clips are on real tracks by the
        // time room is made for them.
        createPendingTracks(p);
        overwrite(p, ids);
    });
}

void EditorModel::toggleZoom(const Uuid& id) {
    const Clip* target = clip(project_, id);
    if (!target || !target->isTransformable() || isTrackLocked(project_, target->trackID)) return;
    if (target->transform && target->transform->zoom) {
        commit([&](Project& p) { removeZoomMove(p, id); });
        return;
    }
    // The mode comes from the user's preference, read before the change is committed.
    const ZoomMove::Mode mode = ZoomMove::defaultMode(preferences_->stringValue(std::string(ZoomMove::modePreference)));
    commit([&](Project& p) { addDefaultZoomMove(p, id, mode); });
    // This has to follow the commit: revealZoom looks the clip up again and returns early if it
    // has no zoom yet.
    revealZoom(id);
}

// --- Library drags -----------------------------------------------------------------------------------

void EditorModel::beginDrag(const DragPayload& payload) { dragPayload = payload; }

void EditorModel::endDrag() { dragPayload.reset(); }

std::string EditorModel::assetDragString(const Uuid& dragged) const {
    // Folders and incoming files count towards a multiple selection, but just media ids go into
    // the string. Dragging an item outside the selection carries that item alone.
    const std::size_t picked = mediaSelection_.size() + folderSelection_.size() + incomingSelection_.size();
    std::vector<Uuid> ids;
    if (mediaSelection_.count(dragged) && picked > 1)
        for (const MediaAsset& a : project_.assets)
            if (mediaSelection_.count(a.id)) ids.push_back(a.id);
    if (ids.empty()) ids.push_back(dragged);
    return dragString(ids);
}

}  // namespace lumivane
