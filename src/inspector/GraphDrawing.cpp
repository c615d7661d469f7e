/*
 * Draws the shared parts of the graph editors straight onto the caller's painter. Backing,
 * baseline, curve and knobs are meant to be painted in that order, since each covers what lies
 * below it. Only paintBacking turns antialiasing on, and it restores the painter afterwards, so
 * the caller sets it for the curve and the knobs.
 */
#include "inspector/GraphDrawing.h"

#include <QPainter>
#include <QPen>

#include "settings/Palette.h"

namespace lumivane::graphdrawing {

void paintBacking(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath backing;
    backing.addRoundedRect(rect, 7, 7);
    painter.fillPath(backing, Palette::fieldColor());
    painter.restore();
}

void paintBaseline(QPainter& painter, double y, double width) {
    QPen dashes(Palette::inkColor(0.14), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashes.setMiterLimit(10);
    // Dash lengths count in pen widths, so they equal units here only because the pen is 1 wide.
    dashes.setDashPattern({2, 3});
    painter.save();
    painter.setPen(dashes);
    painter.drawLine(QPointF(0, y), QPointF(width, y));
    painter.restore();
}

void paintCurve(QPainter& painter, const QPainterPath& curve, double baseline, double width) {
    // The area is closed on a copy, which keeps the stroke below open. The curve has to run from x
    // = 0 to `width` for the wash to have upright sides.
    QPainterPath area = curve;
    area.lineTo(width, baseline);
    area.lineTo(0, baseline);
    area.closeSubpath();
    painter.fillPath(area, Palette::inkColor(0.05));
    painter.strokePath(curve, QPen(Palette::textColor(), 1.5));
}

void paintKnob(QPainter& painter, QPointF centre, double diameter) {
    constexpr double ring = 2.5;
    const double r = diameter / 2;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::fieldColor());
    // The larger disc goes first and leaves the ring showing: for a diameter of 10 the radii are
    // 7.5 and then 5.
    painter.drawEllipse(centre, r + ring, r + ring);
    painter.setBrush(Palette::textColor());
    painter.drawEllipse(centre, r, r);
    painter.restore();
}

}  // namespace lumivane::graphdrawing
