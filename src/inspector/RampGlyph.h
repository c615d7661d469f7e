#pragma once

#include <QPainterPath>
#include <QRectF>

namespace lumivane {

// The speed-ramp picture: a flat run along the bottom, an eased climb and a flat run along the top. An
// open outline for the caller to stroke (RampButton strokes it, never fills it). In a rectangle of width
// w: from the bottom-left corner a line to 0.22 w, a cubic curve up to (0.60 w, top) with the controls
// (0.42 w, bottom) and (0.40 w, top), and a line to the top-right corner. In 11 × 8 at the origin:
// (0, 8), (2.42, 8), curve to (6.6, 0) via (4.62, 8) and (4.4, 0), then (11, 0).
struct RampGlyph {
    static QPainterPath path(const QRectF& rect);
};

}  // namespace lumivane
