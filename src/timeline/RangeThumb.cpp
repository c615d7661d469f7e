/*
 * Draws a scroll thumb in layers, capsule first and the two grips over its ends, and leaves the
 * painter's state as it found it.
 */
#include "timeline/RangeThumb.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "settings/Palette.h"

namespace lumivane {

void paintRangeThumb(QPainter& painter, const QRectF& frame, bool vertical, std::optional<BarZone> hot, bool active) {
    // A drag keeps the capsule lit even when no zone is hot; the rings below look at the hot zone
    // alone.
    const bool lit = hot.has_value() || active;
    const double thickness = vertical ? frame.width() : frame.height();
    const double radius = std::min(frame.width(), frame.height()) / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(frame, radius, radius);
    painter.fillPath(capsule, Palette::inkColor(lit ? 0.3 : 0.2));

    // An empty optional equals neither grip, so no separate check is needed.
    const bool gripHot = hot == BarZone::startGrip || hot == BarZone::endGrip;
    const QColor ring = Palette::inkColor(gripHot ? 1 : 0.6);
    const QSizeF gripSize(thickness, thickness);
    const QRectF first(frame.topLeft(), gripSize);
    // A vertical frame 11 wide and 100 high, starting at y 0, gets its last grip from y 89 to 100.
    const QRectF last(vertical ? QPointF(frame.left(), frame.bottom() - thickness)
                               : QPointF(frame.right() - thickness, frame.top()),
                      gripSize);
    for (const QRectF& grip : {first, last}) {
        // The opaque disc goes down first to hide the capsule's end under it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::bgColor());
        painter.drawEllipse(grip);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // Moving in by 1, half the pen's width, keeps the stroke's outer edge on the disc's edge.
        painter.drawEllipse(grip.adjusted(1, 1, -1, -1));  // the ring inside the circle
    }
    painter.restore();
}

}  // namespace lumivane
