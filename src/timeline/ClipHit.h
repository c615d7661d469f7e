#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

#include "model/Project.h"
#include "timeline/ClipZone.h"
#include "timeline/TimelineCoordinates.h"
#include "timeline/TimelineLayout.h"

namespace lumivane {

// The clip under a point of the timeline canvas and the zone of it there.
struct ClipHit {
    Clip clip;     // as the project holds it
    ClipZone zone = ClipZone::body;
    QRectF rect;   // the clip's rectangle in the canvas

    friend bool operator==(const ClipHit&, const ClipHit&) = default;
};

// The hit test as a plain scan, which defines the answer: nothing in the ruler; otherwise the first clip
// in the project's order whose rectangle holds the point (left and top edges in, right and bottom out),
// leaving out clips on locked tracks and clips whose track has no lane in the layout. ClipHitIndex gives
// the same answers faster.
std::optional<ClipHit> hitScan(const Project& project, const TimelineLayout& layout,
                               const TimelineCoordinates& coordinates, QPointF point);

}  // namespace lumivane
