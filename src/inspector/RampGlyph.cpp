/*
 * Builds the outline afresh on each call; horizontal positions scale with the width, while
 * vertical ones use only the top and bottom edges.
 */
#include "inspector/RampGlyph.h"

namespace lumivane {

QPainterPath RampGlyph::path(const QRectF& r) {
    const double w = r.width();
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left() + 0.22 * w, r.bottom());
    path.cubicTo(r.left() + 0.42 * w, r.bottom(), r.left() + 0.40 * w, r.top(), r.left() + 0.60 * w, r.top());
    path.lineTo(r.right(), r.top());
    return path;
}

}  // namespace lumivane
