/*
 * Builds the change that adds a track, and answers two questions for a planner before it touches
 * clips: whether a stretch of a track is empty, and whether an edit would part linked clips
 * because one of them sits on a locked track. Both questions only read the project.
 */
#include "assistant/LocalTracks.h"

#include <unordered_set>

#include "model/TimeGrid.h"

namespace lumivane {

namespace {

void appendTrack(Project& project, const Uuid& id, TrackKind kind) {
    Track track;
    track.id = id;
    track.kind = kind;
    (kind == TrackKind::audio ? project.audioTracks : project.videoTracks).push_back(track);
}

}  // namespace

void appendAudioTrack(Project& project, const Uuid& id) { appendTrack(project, id, TrackKind::audio); }
void appendVideoTrack(Project& project, const Uuid& id) { appendTrack(project, id, TrackKind::video); }

MagicEdit addTrackEdit(TrackKind kind, const Uuid& id) {
    return MagicEdit::change(kind == TrackKind::audio ? "Add audio track" : "Add video track",
                             [kind, id](Project& p) { appendTrack(p, id, kind); });
}

bool trackIsFree(const Uuid& trackID, const Project& project, double start, double end) {
    // Both comparisons are strict and allow shortestLength of overlap, so a clip that merely
    // touches the span does not block it: a clip from 0 to 2 leaves 2 to 5 free.
    return !project.clips.find([&](const Clip& c) {
        return c.trackID == trackID && c.start < end - shortestLength && c.end() > start + shortestLength;
    });
}

std::optional<std::string> lockedLinkRefusal(const Project& project, const UuidSet& changed) {
    std::unordered_set<Uuid> links;
    for (const Clip& c : project.clips)
        if (c.linkID && changed.count(c.id)) links.insert(*c.linkID);
    if (links.empty()) return std::nullopt;
    for (const Clip& c : project.clips)
        if (c.linkID && links.count(*c.linkID) && !changed.count(c.id) && isTrackLocked(project, c.trackID))
            return "Part of a linked clip is on a locked track, so nothing was changed.";
    return std::nullopt;
}

}  // namespace lumivane
