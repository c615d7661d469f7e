#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include "model/Enums.h"

class QPainter;

namespace lumivane {

// The picture of a fade's shape (the fade-curve menu of the Fade In and Fade Out rows): an open polyline
// of 21 points inside the rectangle inset by 1 on each side. Point i (t = i / 20) lies at
// (1 + t·W, 1 + (1 − y)·H) from the rectangle's corner, where W and H are the inset width and height,
// u = t for a rising fade (fade-in) and 1 − t for a falling one, and y is the curve's level at u
// (FadeCurve: u, u³, 1 − (1 − u)³, u²(3 − 2u)). Stroked 1.5 wide with round caps and joins in `color`.
struct CurveGlyph {
    FadeCurve curve = FadeCurve::linear;
    bool rising = true;
    QColor color;

    static constexpr int pointCount = 21;

    // The level of `curve` at u (0...1, kept within).
    static double level(FadeCurve curve, double u);
    QPainterPath path(const QRectF& rect) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};

}  // namespace lumivane
