// TimelineCanvas: drops onto the timeline. While a drag moves over the canvas the ghosts show where the drop
// would land (snapped at both ends of what is dropped); the drop inserts them in one undo step, or for files
// imports them first and places what was imported when the import is done.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "editor/DragMimeData.h"
#include "model/Gaps.h"
#include "model/ProjectQueries.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

namespace {

// Turns a drag's payloads or file URLs into ghost clips and a drop record, then turns that record
// into inserted clips. Enter and move events rebuild the preview from scratch, choosing target
// tracks from the lane under the pointer and a start time from snapping or frame rounding. A drop
// runs the same preview once more at its own point, so what is inserted is what was last computed.
// Payload drops insert the ghosts themselves, while file drops keep only the targets and start,
// which are checked again once the import delivers its assets. Ghosts, label, snap line and drop
// record are canvas fields shared by these steps and are cleared together.
double onFrame(double t, double fps) { return std::round(t * fps) / fps; }

// "Beach" for one file, "Beach + 2 more" for three; none without files.
std::optional<std::string> fileLabel(const std::vector<std::string>& files) {
    if (files.empty()) return std::nullopt;
    std::string label = std::filesystem::path(files.front()).stem().string();
    if (files.size() >= 2) label += " + " + std::to_string(files.size() - 1) + " more";
    return label;
}

// The video and audio targets for the lane under the drag, before locked tracks are stepped over, and
// whether the drop lands on the audio side.
struct LaneTargets {
    Uuid video;
    Uuid audio;
    bool audioLane = false;
};

// Both track lists must hold at least one track, because size() - 1 wraps around on an empty list;
// updateDropPreview checks this before calling.
LaneTargets laneTargets(const TimelineLane& lane, const Project& project) {
    const auto& V = project.videoTracks;
    const auto& A = project.audioTracks;
    const std::size_t lastV = V.size() - 1;
    const std::size_t lastA = A.size() - 1;
    switch (lane.kind) {
    case TimelineLane::Kind::track:
        // The other kind gets the track at the same index, held to the last one: audio lane 3 in a
        // project with two video tracks pairs with video track 1.
        if (lane.track && lane.track->kind == TrackKind::audio)
            return {V[std::min(lane.index, lastV)].id, lane.track->id, true};
        if (lane.track) return {lane.track->id, A[std::min(lane.index, lastA)].id, false};
        break;
    case TimelineLane::Kind::newVideo:
        // The new video track is paired as if its index were V.size(): with two video and four
        // audio tracks the audio goes to A[2], with only two audio tracks to A[1].
        return {newVideoTrackID, A[std::min(V.size(), lastA)].id, false};
    case TimelineLane::Kind::newAudio:
        return {V[std::min(A.size(), lastV)].id, newAudioTrackID, true};
    case TimelineLane::Kind::none:
        break;
    }
    // Reached with no lane under the pointer, and also for a track lane that carries no track.
    return {V[0].id, A[0].id, false};
}

}  // namespace

std::vector<DragPayload> TimelineCanvas::dropPayloads(const QMimeData* data, bool fromThisProgram) const {
    // The qualified name is needed: the member function hides the free function of the same name.
    return lumivane::dropPayloads(data, fromThisProgram, model_.dragPayload);
}

Uuid TimelineCanvas::dropTarget(const Uuid& trackID, bool audio, const Project& project) {
    // The two new-track ids are requests for a track to be made, so they pass through before the
    // lookup, which would otherwise send them to an existing unlocked track.
    if (trackID == newVideoTrackID || trackID == newAudioTrackID) return trackID;
    const auto& tracks = audio ? project.audioTracks : project.videoTracks;
    const Track* found = tracks.find([&](const Track& t) { return t.id == trackID; });
    if (found && !found->locked) return trackID;
    if (const Track* open = tracks.find([](const Track& t) { return !t.locked; })) return open->id;
    return audio ? newAudioTrackID : newVideoTrackID;
}

Qt::DropAction TimelineCanvas::updateDropPreview(QPointF point, const QMimeData* data, bool fromThisProgram) {
    const Project& project = model_.project();
    // A drag with file URLs is a file drag; URLs that are no local files make no file drag (they could
    // only ever place an empty placeholder).
    const std::vector<std::string> files = droppedFileURLs(data);
    const bool fileDrag = !files.empty();
    std::vector<DragPayload> payloads;
    if (!fileDrag) {
        payloads = dropPayloads(data, fromThisProgram);
        if (payloads.empty()) return Qt::IgnoreAction;
    }
    if (project.videoTracks.empty() || project.audioTracks.empty()) return Qt::IgnoreAction;

    const LaneTargets lane = laneTargets(this->lane(point.y()), project);
    const Uuid video = dropTarget(lane.video, false, project);
    const Uuid audio = dropTarget(lane.audio, true, project);

    // Files are not imported yet at this stage, so a fixed 5 seconds stands in for their length;
    // placeImported later advances by the real lengths.
    double length = 5;
    if (!fileDrag) {
        length = 0;
        for (const DragPayload& payload : payloads) length += model_.payloadLength(payload);
    }

    double start = point.x() < 0 ? 0 : std::max(0.0, timeForX(point.x()));
    std::vector<double> targets = snapTimes(project, UuidSet{});
    targets.push_back(model_.playhead);
    // Start and end are both candidates, so either edge can catch a target; the one offset
    // returned moves the whole drop.
    const auto snapped = snap({start, start + length}, targets, TimelineSnap::dragThreshold);
    // A snap that would push the start before zero is refused: start 0.05 with offset -0.15 falls
    // through to frame rounding. The small tolerance lets a snap to zero survive rounding error,
    // and the max below removes the tiny negative left over.
    if (snapped && start + snapped->offset >= -1e-9) {
        start = std::max(0.0, start + snapped->offset);
        showSnapLine(snapped->line);
    } else {
        snapLine.reset();
        start = onFrame(start, project.fps);
    }

    if (fileDrag) {
        Clip placeholder;
        placeholder.id = Uuid::random();
        placeholder.trackID = lane.audioLane ? audio : video;
        placeholder.kind = lane.audioLane ? ClipKind::audio : ClipKind::video;
        placeholder.start = start;
        placeholder.duration = length;
        placeholder.color = RGBA{0.16, 0.16, 0.2, 1};
        // One placeholder stands for the whole file drag, however many files it holds; the label
        // carries the count.
        ghosts = {placeholder};
        fileGhostLabel = fileLabel(files);
    } else {
        ghosts.clear();
        double s = start;
        for (const DragPayload& payload : payloads) {
            const std::vector<Clip> made = model_.makeClips(payload, video, audio, s);
            ghosts.insert(ghosts.end(), made.begin(), made.end());
            // Each following payload starts on a frame: at 30 fps, 2 s plus a length of 1.51 s
            // gives 105.3 frames, so the next start is 3.5 s.
            s = onFrame(s + model_.payloadLength(payload), project.fps);
        }
    }
    dropInfo = DropInfo{video, audio, start};
    setNeedsDisplay();
    return Qt::CopyAction;
}

void TimelineCanvas::clearDropPreview() {
    ghosts.clear();
    fileGhostLabel.reset();
    dropInfo.reset();
    snapLine.reset();
    setNeedsDisplay();
}

bool TimelineCanvas::performDrop(QPointF point, const QMimeData* data, bool fromThisProgram) {
    // Recomputed because the last move event may have had a different point; this also fills the
    // ghosts and dropInfo read below.
    updateDropPreview(point, data, fromThisProgram);
    if (!dropInfo) return false;
    // dropInfo and the ghosts are copied first, since clearDropPreview empties both.
    const DropInfo info = *dropInfo;
    const std::vector<std::string> files = droppedFileURLs(data);
    const std::vector<Clip> placed = ghosts;
    clearDropPreview();
    if (!files.empty()) {
        std::vector<EditorModel::Path> urls(files.begin(), files.end());
        // The callback holds the editor and not the canvas, because the import can finish after
        // this canvas is gone and the editor outlives it.
        EditorModel* m = &model_;
        const std::uint64_t document = model_.documentLoads();
        model_.importURLs(std::move(urls), true, [m, info, document](std::vector<MediaAsset> assets) {
            placeImported(assets, info, *m, document);
        });
        // Accepted as soon as the import is requested, whatever it later yields.
        return true;
    }
    if (placed.empty()) return false;
    model_.insertClips(placed);
    model_.dragPayload.reset();
    model_.clearLibrarySelection();
    setFocus(Qt::OtherFocusReason);
    return true;
}

void TimelineCanvas::placeImported(const std::vector<MediaAsset>& assets, const DropInfo& info, EditorModel& model,
                                   std::uint64_t document) {
    if (model.documentLoads() != document) return;  // the drop's document is no longer open
    // The targets may have been deleted, undone or locked while the import ran.
    const Project& project = model.project();
    // Running dropTarget again sends clips to another unlocked track, or to a new one, when the
    // remembered target is gone or locked.
    const Uuid video = dropTarget(info.video, false, project);
    const Uuid audio = dropTarget(info.audio, true, project);
    std::vector<Clip> clips;
    double x = info.start;
    for (const MediaAsset& asset : assets) {
        const DragPayload payload = DragPayload::asset(asset.id);
        const std::vector<Clip> made = model.makeClips(payload, video, audio, x);
        clips.insert(clips.end(), made.begin(), made.end());
        x += model.payloadLength(payload);
    }
    if (!clips.empty()) model.insertClips(clips);
    model.clearLibrarySelection();
}

// --- The platform's drag events ------------------------------------------------------------------------------

void TimelineCanvas::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TimelineCanvas::dragMoveEvent(QDragMoveEvent* event) {
    // Qt gives a non-null source only for drags begun in this application.
    const Qt::DropAction action = updateDropPreview(event->position(), event->mimeData(), event->source() != nullptr);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void TimelineCanvas::dragLeaveEvent(QDragLeaveEvent* event) {
    clearDropPreview();
    event->accept();
}

void TimelineCanvas::dropEvent(QDropEvent* event) {
    const bool accepted = performDrop(event->position(), event->mimeData(), event->source() != nullptr);
    if (accepted) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    clearDropPreview();
}

}  // namespace lumivane
