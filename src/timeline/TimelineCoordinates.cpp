/*
 * Turns a clip into its view rectangle, and a view height back into a lane, by the layout's rows.
 */
#include "timeline/TimelineCoordinates.h"

#include <algorithm>

namespace lumivane {

std::optional<QRectF> TimelineCoordinates::clipRect(const Clip& clip, const TimelineLayout& layout) const {
    const auto row = layout.row(clip.trackID);
    if (!row) return std::nullopt;
    // At 80 pps a 0.005 s clip would be 0.4 wide; it gets 1.
    return QRectF(xForTime(clip.start), viewY(row->y), std::max(1.0, clip.duration * pps), row->height);
}

TimelineLane TimelineCoordinates::lane(double y, const TimelineLayout& layout) const {
    const double c = contentY(y);
    if (c < layout.videoZoneY + TimelineLayout::bandHeight) return {TimelineLane::Kind::newVideo, std::nullopt, 0};
    if (c >= layout.audioZoneY) return {TimelineLane::Kind::newAudio, std::nullopt, 0};
    // The extra point belongs to the row above it: y 100, height 40 takes 100 up to but not
    // including 141.
    for (const TimelineLayout::Row& row : layout.rows)
        if (row.y <= c && c < row.y + row.height + 1) return {TimelineLane::Kind::track, row.track, row.index};
    return {};
}

}  // namespace lumivane
