/*
 * Finds the clip under a point by testing rectangles one by one, so where clips overlap the
 * earlier one wins.
 */
#include "timeline/ClipHit.h"

#include "model/ProjectQueries.h"

namespace lumivane {

std::optional<ClipHit> hitScan(const Project& project, const TimelineLayout& layout,
                               const TimelineCoordinates& coordinates, QPointF point) {
    if (point.y() < TimelineCoordinates::rulerHeight) return std::nullopt;
    for (const Clip& clip : project.clips) {
        const Track* track = lumivane::track(project, clip.trackID);
        // A clip whose track isn't found passes as unlocked; clipRect then decides whether it has
        // a place.
        if (track && track->locked) continue;
        const auto rect = coordinates.clipRect(clip, layout);
        if (!rect || !halfOpenContains(*rect, point)) continue;
        return ClipHit{clip, zoneAt(clip, *rect, point, coordinates.pps), *rect};
    }
    return std::nullopt;
}

}  // namespace lumivane
