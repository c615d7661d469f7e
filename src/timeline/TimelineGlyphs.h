#pragma once

#include <QColor>
#include <QPointF>

#include "model/Enums.h"

class QPainter;

namespace lumivane {

// Small drawings the timeline shares.

// A marker's tint (fixed sRGB colours): white #EDEDEA, yellow #F2B33D, green #6CC08B, blue #5B9BF0,
// purple #B07CF0, red #F0503C.
QColor markerTint(MarkerTint tint);

// The six-colour wheel a graded clip shows: a dark rim (black at 0.5, radius r + 0.75), then six wedges of
// radius r from twelve o'clock clockwise: red, yellow, green, blue, purple, pink, each drawn a little
// longer than a sixth so no seam shows. Leaves the painter as it found it.
void drawGradeWheel(QPainter& painter, QPointF centre, double r);

}  // namespace lumivane
