#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

#include "model/Clip.h"
#include "timeline/TimelineLane.h"
#include "timeline/TimelineLayout.h"

namespace lumivane {

// Where times and layout heights land in the timeline canvas, whose top `rulerHeight` points are the
// time ruler (which does not scroll vertically): a time t lies at x = t × pps − scrollX, a layout height c
// at y = c + 26 − scrollY. No clamping: times left of the start are negative.
//
// A plain value (the view state's zoom and scroll, taken at the moment of use); any thread.
struct TimelineCoordinates {
    static constexpr double rulerHeight = 26;

    double pps = 80;
    double scrollX = 0;
    double scrollY = 0;

    double xForTime(double t) const { return t * pps - scrollX; }
    double timeForX(double x) const { return (x + scrollX) / pps; }
    double viewY(double contentY) const { return contentY + rulerHeight - scrollY; }
    double contentY(double viewY) const { return viewY - rulerHeight + scrollY; }

    // The clip's rectangle: x from its start, width max(1, duration × pps), its lane's height; none when
    // the layout has no lane for its track.
    std::optional<QRectF> clipRect(const Clip& clip, const TimelineLayout& layout) const;

    // The lane under a view height (see TimelineLane).
    TimelineLane lane(double y, const TimelineLayout& layout) const;
};

// Whether the point lies in the rectangle, its left and top edges inside, its right and bottom outside.
inline bool halfOpenContains(const QRectF& rect, QPointF point) {
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

}  // namespace lumivane
