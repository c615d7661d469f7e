/*
 * Samples a fade curve at evenly spaced times and joins the samples into a stroked polyline.
 * `paint` strokes what `path` builds, and `path` takes each height from `level`, which is static
 * so that other drawing code can use the same formulas.
 */
#include "inspector/CurveGlyph.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace lumivane {

double CurveGlyph::level(FadeCurve curve, double u) {
    u = std::clamp(u, 0.0, 1.0);
    switch (curve) {
        case FadeCurve::linear: return u;
        case FadeCurve::easeIn: return u * u * u;
        case FadeCurve::easeOut: return 1 - (1 - u) * (1 - u) * (1 - u);
        case FadeCurve::smooth: return u * u * (3 - 2 * u);
    }
    // Reached only by a value outside the four named shapes, which is then treated as linear.
    return u;
}

QPainterPath CurveGlyph::path(const QRectF& rect) const {
    const double w = rect.width() - 2;
    const double h = rect.height() - 2;
    QPainterPath path;
    for (int i = 0; i < pointCount; ++i) {
        const double t = i / double(pointCount - 1);
        // A falling fade reads the same curve backwards: at t = 0.25 an easeIn gives u = 0.75 and
        // a level of about 0.42.
        const double y = level(curve, rising ? t : 1 - t);
        const QPointF point(rect.left() + 1 + t * w, rect.top() + 1 + (1 - y) * h);
        if (i == 0) path.moveTo(point);
        else path.lineTo(point);
    }
    return path;
}

void CurveGlyph::paint(QPainter& painter, const QRectF& rect) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.strokePath(path(rect), pen);
    painter.restore();
}

}  // namespace lumivane
