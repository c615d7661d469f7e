/*
 * Builds the outline from the bottom edge to the top one, so it climbs on screen, where y grows
 * downwards.
 */
#include "inspector/EaseGlyph.h"

namespace lumivane {

QPainterPath EaseGlyph::path(const QRectF& r) const {
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    // At a width of 20 the lean is 3, so the controls lie at x = 13 and 7, crossing over to
    // steepen the middle.
    const double lean = 0.15 * r.width();
    if (smooth)
        path.cubicTo(r.center().x() + lean, r.bottom(), r.center().x() - lean, r.top(), r.right(), r.top());
    else
        path.lineTo(r.right(), r.top());
    return path;
}

}  // namespace lumivane
