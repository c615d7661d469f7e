#include "settings/SolidIcon.h"

#include <QPainter>
#include <QPen>

namespace lumivane {

QRectF SolidIcon::frame(const QRectF& rect) const {
    const double half = lineWidth / 2;
    return rect.adjusted(half, half, -half, -half);
}

void SolidIcon::paint(QPainter& painter, const QRectF& rect, const QColor& color) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = frame(rect);
    painter.setPen(QPen(color, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outer, 2.2, 2.2);
    const double inset = lineWidth + 1.1;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(outer.adjusted(inset, inset, -inset, -inset), 1, 1);
    painter.restore();
}

}  // namespace lumivane
