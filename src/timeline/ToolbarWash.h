#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace lumivane {

// The hover wash of the timeline panel's small controls: the ink colour at the theme's hover opacity.
QColor hoverWash();

// Fills a rounded rectangle (radius 7) with `fill`, nothing when it is clear.
void paintHoverWash(QPainter& painter, const QRectF& rect, const QColor& fill, double radius = 7);

}  // namespace lumivane
