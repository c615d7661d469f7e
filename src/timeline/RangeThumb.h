#pragma once

#include <QRectF>

#include <optional>

#include "timeline/BarDrag.h"

class QPainter;

namespace lumivane {

// The thumb of the zoom bar and the row scale bar: a capsule filling `frame` (ink at 0.3 when a part is
// hot or a drag is under way, else 0.2) with a round grip, as thick as the frame, at each end. Grips are
// the background colour ringed 2 points wide in ink, at full strength while either grip is hot, else 0.6.
// A vertical thumb is the horizontal one turned a quarter turn. The bars decide where it lies; it only
// draws. Main thread only.
void paintRangeThumb(QPainter& painter, const QRectF& frame, bool vertical, std::optional<BarZone> hot, bool active);

}  // namespace lumivane
