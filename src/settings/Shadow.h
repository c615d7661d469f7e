#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>

class QImage;
class QPainter;

namespace lumivane {

// Soft shadows, as the views cast them under a shape or a symbol.
//
// A shadow's radius is the blur's reach, as a designer gives it; the Gaussian that makes it has half
// that for its deviation, so it fades out about a radius beyond the shape's edge.

// Blurs a picture that holds only black at varying alpha by a Gaussian of deviation `sigma` (in the
// picture's pixels): only the alpha channel moves, and beyond the picture's edges lies transparency.
void blurBlack(QImage& image, double sigma);

// Paints the shadow of what `shape` paints: `shape` draws in opaque black, in the painter's coordinates,
// inside `bounds`; its blurred alpha lands in `color` (its alpha included), moved by `offset`. The blurred
// picture is kept under `key`, which must name everything the shape depends on (the device pixel ratio,
// the radius and the colour are added here).
//
// Thread contract: main thread only.
void paintShadow(QPainter& painter, const QRectF& bounds, double radius, const QColor& color, QPointF offset,
                 const QString& key, const std::function<void(QPainter&)>& shape);

}  // namespace lumivane
