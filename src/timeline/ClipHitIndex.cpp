/*
 * Answers point queries from per-lane lists sorted by start time. The constructor groups the
 * hittable clips by track and stores running latest ends; hit() finds the lane by height, then
 * walks back through the starts until nothing earlier can reach the point. Entries hold positions
 * in the project's clip list, so call hit() only with a project for which builtFrom() is true.
 */
#include "timeline/ClipHitIndex.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "model/ProjectQueries.h"

namespace lumivane {

std::vector<double> ClipHitIndex::laneKey(const TimelineLayout& layout) {
    std::vector<double> key{layout.videoZoneY, layout.audioZoneY};
    for (const TimelineLayout::Row& row : layout.rows) key.insert(key.end(), {row.y, row.height});
    return key;
}

ClipHitIndex::ClipHitIndex(const Project& project, const TimelineLayout& layout)
    : layoutKey_(laneKey(layout)), clips_(project.clips), videoTracks_(project.videoTracks),
      audioTracks_(project.audioTracks) {
    for (const TimelineLayout::Row& row : layout.rows) rowTracks_.push_back(row.track.id);
    // One lane per track id that has a lane and is not locked.
    std::unordered_map<Uuid, std::ptrdiff_t> laneOf;  // -1: not hittable
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips[i];
        // The first clip of a track settles whether the track has a lane; later clips reuse the
        // answer, including the -1 that leaves them out.
        auto [found, added] = laneOf.try_emplace(clip.trackID, -1);
        if (added) {
            const Track* track = lumivane::track(project, clip.trackID);
            const auto span = layout.row(clip.trackID);
            if (span && !(track && track->locked)) {
                found->second = static_cast<std::ptrdiff_t>(lanes_.size());
                lanes_.push_back({span->y, span->height, {}});
            }
        }
        if (found->second < 0) continue;
        lanes_[static_cast<std::size_t>(found->second)].entries.push_back({clip.start, clip.end(), 0, i});
    }
    for (Lane& lane : lanes_) {
        // Entries arrive in project order, and the stable sort keeps that order among equal
        // starts.
        std::stable_sort(lane.entries.begin(), lane.entries.end(),
                         [](const Entry& a, const Entry& b) { return a.start < b.start; });
        double latest = -std::numeric_limits<double>::infinity();
        // Ends of 10, 3 and 5 give 10, 10 and 10: a long early clip stays reachable behind shorter
        // later ones.
        for (Entry& e : lane.entries) e.latestEnd = latest = std::max(latest, e.end);
    }
}

bool ClipHitIndex::builtFrom(const Project& project, const TimelineLayout& layout) const {
    if (!clips_.sharesStorageWith(project.clips) || !videoTracks_.sharesStorageWith(project.videoTracks) ||
        !audioTracks_.sharesStorageWith(project.audioTracks) || layout.rows.size() != rowTracks_.size())
        return false;
    // The ids are compared apart from laneKey, which holds positions and heights only; two tracks
    // of equal height that swap places would otherwise go unnoticed.
    for (std::size_t i = 0; i < rowTracks_.size(); ++i)
        if (layout.rows[i].track.id != rowTracks_[i]) return false;
    return laneKey(layout) == layoutKey_;
}

std::optional<ClipHit> ClipHitIndex::hit(const Project& project, const TimelineCoordinates& coordinates,
                                         QPointF point) const {
    if (point.y() < TimelineCoordinates::rulerHeight) return std::nullopt;
    // Candidates are found with a point of slack either way and then tested exactly as the scan does.
    const double t = coordinates.timeForX(point.x());
    // One point in time units: 0.02 at a pps of 50. It absorbs rounding between the two
    // conversions; the rectangle test below has the final say.
    const double slack = 1 / coordinates.pps;
    const double minimumWidth = 1 / coordinates.pps;  // no clip is narrower than one point
    std::size_t best = std::numeric_limits<std::size_t>::max();
    QRectF bestRect;
    for (const Lane& lane : lanes_) {
        const double top = coordinates.viewY(lane.y);
        if (!(point.y() >= top && point.y() < top + lane.height)) continue;
        const auto& entries = lane.entries;
        // Clips from here on start too late to hold the point, so the walk goes backwards from it.
        auto after = std::upper_bound(entries.begin(), entries.end(), t + slack,
                                      [](double time, const Entry& e) { return time < e.start; });
        for (auto it = after; it != entries.begin();) {
            --it;
            // latestEnd never grows on the way back, so one failure rules out the remaining
            // entries. At a pps of 50 and t = 10, a latest end of 9.9 stops the walk, since 9.9 +
            // 0.04 < 10.
            if (it->latestEnd + minimumWidth + slack < t) break;  // nothing earlier reaches the point
            // Start order isn't project order, so a hit doesn't end the walk; it only rules out
            // clips later in the project, in other lanes too.
            if (it->index >= best) continue;
            const Clip& clip = project.clips[it->index];
            // The rectangle of TimelineCoordinates::clipRect, with the lane already found.
            const QRectF r(coordinates.xForTime(clip.start), top, std::max(1.0, clip.duration * coordinates.pps),
                           lane.height);
            if (!halfOpenContains(r, point)) continue;
            best = it->index;
            bestRect = r;
        }
    }
    if (best == std::numeric_limits<std::size_t>::max()) return std::nullopt;
    const Clip& clip = project.clips[best];
    return ClipHit{clip, zoneAt(clip, bestRect, point, coordinates.pps), bestRect};
}

}  // namespace lumivane
