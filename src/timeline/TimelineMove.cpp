/*
 * Works out a move drag in two steps: trackDelta turns the lane under the pointer into a track
 * shift that fits all moved clips of the grabbed kind, and ghosts applies that shift and the time
 * delta to copies of the clips. The project is only read. Feeding the last accepted shift back in
 * as `previous` lets a drag hold its row over places that give no answer.
 */
#include "timeline/TimelineMove.h"

#include <algorithm>
#include <map>

namespace lumivane {

namespace {

TrackKind kindClass(const Clip& clip) { return clip.kind == ClipKind::audio ? TrackKind::audio : TrackKind::video; }

const SharedList<Track>& tracksOf(const Project& project, TrackKind kind) {
    return kind == TrackKind::audio ? project.audioTracks : project.videoTracks;
}

Uuid placeholderTrack(TrackKind kind) { return kind == TrackKind::audio ? newAudioTrackID : newVideoTrackID; }

// The 1e-6 margin lets clips touch despite rounding: a clip over 0 to 2 does not overlap a span
// that starts at 2.
bool overlaps(const Clip& c, double start, double end) {
    return c.start < end - 1e-6 && c.start + c.duration > start + 1e-6;
}

}  // namespace

std::int64_t TimelineMove::trackDelta(const Project& project, const Clip& grabbed, const std::vector<Clip>& moved,
                                      const TimelineLane& lane, std::int64_t previous) {
    const TrackKind kind = kindClass(grabbed);
    const SharedList<Track>& tracks = tracksOf(project, kind);
    const auto count = static_cast<std::int64_t>(tracks.size());
    std::int64_t delta = previous;
    // If the grabbed clip's track is not in its list, the lane is ignored and the previous delta
    // goes on to the limits below.
    if (const auto gi = trackIndex(project, grabbed.trackID, kind)) {
        const auto from = static_cast<std::int64_t>(*gi);
        if (lane.kind == TimelineLane::Kind::track && lane.track && lane.track->kind == kind)
            delta = static_cast<std::int64_t>(lane.index) - from;
        else if (lane.kind == TimelineLane::Kind::newVideo && kind == TrackKind::video)
            delta = count - from;
        else if (lane.kind == TimelineLane::Kind::newAudio && kind == TrackKind::audio)
            delta = count - from;
    }
    std::vector<std::int64_t> indices;
    for (const Clip& c : moved)
        if (kindClass(c) == kind)
            if (const auto i = trackIndex(project, c.trackID, kind)) indices.push_back(static_cast<std::int64_t>(*i));
    // Without an index there is nothing to limit, and the iterators read below would point at the
    // end of an empty list.
    if (indices.empty()) return delta;
    const auto [lowest, highest] = std::minmax_element(indices.begin(), indices.end());
    // With moved clips at indices 0 and 2 of 4 tracks, delta is held between 0 and 2: 3 becomes 2,
    // which puts the upper clip at index 4, the new track, and -1 becomes 0.
    delta = std::max(-*lowest, std::min(count - *highest, delta));
    for (const std::int64_t i : indices) {
        const std::int64_t target = i + delta;
        // A target equal to count is the track yet to be made, so it has no lock to read. One
        // locked target is enough to refuse the step for the whole group.
        if (target >= 0 && target < count && tracks[static_cast<std::size_t>(target)].locked) return previous;
    }
    return delta;
}

bool TimelineMove::partnerTrackBlocked(const Uuid& trackID, const Project& project, const UuidSet& moving,
                                       const UuidSet& covered, double start, double end) {
    for (const Clip& c : project.clips) {
        // Clips that move along do not block, since they leave their present places.
        if (c.trackID != trackID || moving.count(c.id) || !overlaps(c, start, end)) continue;
        if (covered.empty() || !c.linkID || !covered.count(*c.linkID)) return true;
    }
    return false;
}

std::vector<Clip> TimelineMove::ghosts(const Project& project, const Clip& grabbed, const std::vector<Clip>& moved,
                                       double delta, std::int64_t trackDelta) {
    const TrackKind kind = kindClass(grabbed);
    const SharedList<Track>& tracks = tracksOf(project, kind);
    const auto count = static_cast<std::int64_t>(tracks.size());
    UuidSet moving;
    for (const Clip& c : moved) moving.insert(c.id);

    // The links of the clips that the moved clips of the grabbed kind will cover on their new tracks, and
    // where each moved link's twin sits.
    UuidSet covered;
    // Filled in full before any ghost is made, because a partner may come before its twin in
    // `moved`.
    std::map<Uuid, std::int64_t> twinIndex;
    for (const Clip& o : moved) {
        if (kindClass(o) != kind) continue;
        const auto i = trackIndex(project, o.trackID, kind);
        if (!i) continue;
        if (o.linkID) twinIndex[*o.linkID] = static_cast<std::int64_t>(*i);
        const std::int64_t target = static_cast<std::int64_t>(*i) + trackDelta;
        // Outside the existing tracks there are no clips to cover.
        if (target < 0 || target >= count) continue;
        const Uuid& targetID = tracks[static_cast<std::size_t>(target)].id;
        // Held at 0 just as the ghost's start is below, so coverage is tested where the clip will
        // be shown.
        const double s = std::max(0.0, o.start + delta);
        for (const Clip& c : project.clips)
            if (c.trackID == targetID && !moving.count(c.id) && c.linkID && overlaps(c, s, s + o.duration))
                covered.insert(*c.linkID);
    }

    std::vector<Clip> result;
    result.reserve(moved.size());
    for (const Clip& o : moved) {
        Clip g = o;
        g.start = std::max(0.0, o.start + delta);
        const TrackKind own = kindClass(o);
        const auto i = trackIndex(project, o.trackID, own);
        if (own == kind) {
            if (i) {
                const std::int64_t target = static_cast<std::int64_t>(*i) + trackDelta;
                // A target equal to count or beyond becomes the placeholder; a negative one is
                // held at the first track. A clip whose track was not found keeps its track id.
                g.trackID = target < count ? tracks[static_cast<std::size_t>(std::max<std::int64_t>(target, 0))].id
                                           : placeholderTrack(own);
            }
        } else if (i && o.linkID) {
            const auto twin = twinIndex.find(*o.linkID);
            const auto pi = static_cast<std::int64_t>(*i);
            // A partner follows only from the twin's own index: with a delta of -1, a twin at
            // video index 1 takes its partner from audio index 1 to 0, while a partner at index 2
            // stays on its track.
            if (twin != twinIndex.end() && twin->second == pi) {
                const SharedList<Track>& ownTracks = tracksOf(project, own);
                const std::int64_t target = std::max<std::int64_t>(0, pi + trackDelta);
                // Measured against the partner's own list: with three video tracks and one audio
                // track, a delta of 1 from index 0 sends the video to index 1 and the audio to the
                // new-track placeholder.
                if (target >= static_cast<std::int64_t>(ownTracks.size())) {
                    g.trackID = placeholderTrack(own);
                } else if (target != pi) {
                    const Track& to = ownTracks[static_cast<std::size_t>(target)];
                    // When the target is locked or occupied the partner keeps its track but still
                    // takes the new start.
                    if (!to.locked && !partnerTrackBlocked(to.id, project, moving, covered, g.start, g.end()))
                        g.trackID = to.id;
                }
            }
        }
        result.push_back(std::move(g));
    }
    return result;
}

}  // namespace lumivane
