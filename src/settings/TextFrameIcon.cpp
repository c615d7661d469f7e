#include "settings/TextFrameIcon.h"

#include <QPainter>
#include <QPen>

#include "settings/SolidIcon.h"

namespace lumivane {

void TextFrameIcon::paint(QPainter& painter, const QRectF& rect, const QColor& color) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(SolidIcon{lineWidth}.frame(rect), 2.2, 2.2);
    const double ux = rect.width() / 17;
    const double uy = rect.height() / 13;
    const auto at = [&](double x, double y) { return QPointF(rect.x() + x * ux, rect.y() + y * uy); };
    painter.drawLine(at(5, 4), at(12, 4));
    painter.drawLine(at(8.5, 4), at(8.5, 9.5));
    painter.restore();
}

}  // namespace lumivane
