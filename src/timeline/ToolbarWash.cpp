/*
 * Reads the wash colour from the current palette on each call and fills the shape; smooth corners
 * need antialiasing set by the caller.
 */
#include "timeline/ToolbarWash.h"

#include <QPainter>
#include <QPainterPath>

#include "settings/Palette.h"

namespace lumivane {

QColor hoverWash() { return Palette::inkColor(Palette::current().hoverAlpha); }

void paintHoverWash(QPainter& painter, const QRectF& rect, const QColor& fill, double radius) {
    if (fill.alpha() == 0) return;
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, fill);
}

}  // namespace lumivane
