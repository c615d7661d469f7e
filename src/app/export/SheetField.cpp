/*
 * Paints the rounded field and its keyboard ring with the caller's painter, whose state is saved
 * and restored around each.
 */
#include "app/export/SheetField.h"

#include <QPainter>
#include <QPainterPath>

#include "settings/Palette.h"

namespace lumivane {

void paintSheetField(QPainter& painter, const QRectF& rect, const QColor& fill, bool focused) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, 8, 8);
    painter.fillPath(shape, fill);
    QPainterPath edge;
    // A 1 wide pen reaches half its width to each side of the path, so the path lies 0.5 inside
    // and the stroke ends at the rectangle's edge. The radius shrinks by the same 0.5.
    edge.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    QColor stroke = focused ? Palette::textColor() : Palette::inkColor(0.05);
    if (focused) stroke.setAlphaF(0.85f);
    painter.strokePath(edge, QPen(stroke, 1));
    painter.restore();
}

void paintSheetFieldKeyRing(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring;
    // Half the 1.5 pen again, for the same reason.
    ring.addRoundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), 7.25, 7.25);
    painter.strokePath(ring, QPen(Palette::accentColor(), 1.5));
    painter.restore();
}

QColor sheetFieldFill() { return Palette::fieldColor(); }

QColor sheetFieldHoverFill() { return Palette::inkColor(Palette::current().hoverAlpha); }

}  // namespace lumivane
