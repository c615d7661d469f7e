/*
 * The constructor walks down the track area once with a running y, recording each zone and row as
 * it passes. Look-ups then read those recorded positions.
 */
#include "timeline/TimelineLayout.h"

namespace lumivane {

double TimelineLayout::captionLaneHeight(const Project& project) { return project.captions ? captionLaneSpace : 0; }

TimelineLayout::TimelineLayout(const Project& project, double rowHeight) {
    const double lane = captionLaneHeight(project);
    if (lane > 0) captionY = 0;
    videoZoneY = lane;
    double y = lane + bandHeight;
    rows.reserve(project.videoTracks.size() + project.audioTracks.size());
    // The test runs before the decrement, so the unsigned index ends at 0 without wrapping and an
    // empty list adds no row.
    for (std::size_t i = project.videoTracks.size(); i-- > 0;) {
        rows.push_back({project.videoTracks[i], i, y, rowHeight});
        y += rowHeight + 1;
    }
    dividerY = y;
    y += dividerHeight;
    for (std::size_t i = 0; i < project.audioTracks.size(); ++i) {
        rows.push_back({project.audioTracks[i], i, y, rowHeight});
        y += rowHeight + 1;
    }
    audioZoneY = y;
    contentHeight = y + bandHeight;
}

std::optional<TimelineLayout::Span> TimelineLayout::row(const Uuid& trackID) const {
    // Placeholder ids have no entry in rows, so they are answered from their bands first.
    if (trackID == newVideoTrackID) return Span{videoZoneY + placeholderInset, placeholderHeight};
    if (trackID == newAudioTrackID) return Span{audioZoneY + placeholderInset, placeholderHeight};
    for (const Row& r : rows)
        if (r.track.id == trackID) return Span{r.y, r.height};
    return std::nullopt;
}

}  // namespace lumivane
