#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace lumivane {

// What the speed ramp and zoom move editors draw alike.
namespace graphdrawing {

// The editor's backing: a rounded rectangle (radius 7) in the field colour.
void paintBacking(QPainter& painter, const QRectF& rect);
// The dashed line of the neutral value (ink at 0.14, 1 wide, 2 on 3 off) across the width at y.
void paintBaseline(QPainter& painter, double y, double width);
// The curve over a wash of ink at 0.05 down to the baseline, stroked 1.5 wide in the text colour.
void paintCurve(QPainter& painter, const QPainterPath& curve, double baseline, double width);
// A round handle: the text colour, `diameter` across, ringed 2.5 wide in the field colour.
void paintKnob(QPainter& painter, QPointF centre, double diameter);

}  // namespace graphdrawing

}  // namespace lumivane
