#pragma once

#include <QPointF>

#include <cstddef>
#include <optional>
#include <vector>

#include "model/Project.h"
#include "timeline/ClipHit.h"
#include "timeline/TimelineCoordinates.h"
#include "timeline/TimelineLayout.h"

namespace lumivane {

// The hit test of hitScan, answered from an index: per lane of the layout, the hittable clips of that
// lane sorted by start with the running latest end, so a point looks at the lane under it and, there, only
// at the clips that can reach its time. Among the clips that hold the point, the one first in the project
// wins, as in the scan. Zoom and scroll are read at each query; the index depends only on the clips, their
// tracks and the layout it was built from.
//
// Built in O(n log n); a query costs O(lanes + log n + clips near the point). Any thread, one at a time.
class ClipHitIndex {
public:
    ClipHitIndex(const Project& project, const TimelineLayout& layout);

    // Whether the index still answers for this project and layout: built from the very same clip and
    // track lists (shared storage; an equal copy made elsewhere counts as different) and lanes.
    bool builtFrom(const Project& project, const TimelineLayout& layout) const;

    std::optional<ClipHit> hit(const Project& project, const TimelineCoordinates& coordinates, QPointF point) const;

private:
    struct Entry {
        double start = 0;
        double end = 0;           // start + duration
        double latestEnd = 0;     // the largest end of this entry and those sorted before it
        std::size_t index = 0;    // position in project.clips
    };
    struct Lane {
        double y = 0;
        double height = 0;
        std::vector<Entry> entries;  // by start, then by project order
    };

    // What the lanes were taken from: each row's track id and span, and the two bands.
    static std::vector<double> laneKey(const TimelineLayout& layout);

    std::vector<Lane> lanes_;
    std::vector<Uuid> rowTracks_;
    std::vector<double> layoutKey_;
    SharedList<Clip> clips_;
    SharedList<Track> videoTracks_;
    SharedList<Track> audioTracks_;
};

}  // namespace lumivane
