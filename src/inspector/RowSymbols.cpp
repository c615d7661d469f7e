/*
 * Builds the row symbols as vector paths on a 16 by 16 grid, with y growing downwards, and maps
 * them onto the rectangle asked for. A symbol may have strokes, filled parts or both, so a caller
 * has to draw both paths to get the whole picture. Nothing is cached and no state is shared; each
 * call builds its path anew.
 */
#include "inspector/RowSymbols.h"

#include <QTransform>

#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace lumivane {

namespace {

// Keep this list in step with the branches below: a name listed without a branch counts as
// contained but draws nothing, and a branch without an entry here is not reported by contains.
constexpr std::array<std::string_view, 15> symbolNames{
    "arrow.right.to.line", "arrow.right.to.line.compact", "timer", "sun.max", "circle.lefthalf.filled", "drop",
    "thermometer.medium", "eyedropper", "camera.filters", "circle.dotted", "textformat.size", "textformat",
    "highlighter", "a.square", "paintbrush"};

// Adds an open polyline as a subpath of its own. The list must hold at least one point, since the
// first is read unchecked.
void line(QPainterPath& p, std::initializer_list<QPointF> points) {
    auto at = points.begin();
    p.moveTo(*at);
    for (++at; at != points.end(); ++at) p.lineTo(*at);
}

// A capital A standing on `base` from `left`, `height` tall.
void letterA(QPainterPath& p, double left, double base, double height) {
    // Half the letter's width, so the whole letter is 0.76 of its height wide. With left 2.5, base
    // 13 and height 10, half is 3.8: the apex is at (6.3, 3), the right foot at 10.1, and the
    // crossbar runs at y = 9.2 from 4.21 to 8.39.
    const double half = height * 0.38;
    line(p, {{left, base}, {left + half, base - height}, {left + 2 * half, base}});
    line(p, {{left + half * 0.45, base - height * 0.38}, {left + half * 1.55, base - height * 0.38}});
}

QPainterPath strokesOnGrid(std::string_view name) {
    QPainterPath p;
    if (name == "arrow.right.to.line" || name == "arrow.right.to.line.compact") {
        // The compact form has a shorter shaft and bar, but the bar stays at x = 13.5 and the head
        // keeps its size.
        const double end = name == "arrow.right.to.line" ? 11 : 10;
        line(p, {{2, 8}, {end, 8}});
        line(p, {{end - 3.5, 4.5}, {end, 8}, {end - 3.5, 11.5}});
        line(p, {{13.5, name == "arrow.right.to.line" ? 2.5 : 4}, {13.5, name == "arrow.right.to.line" ? 13.5 : 12}});
    } else if (name == "timer") {
        p.addEllipse(QPointF(8, 9), 5.5, 5.5);
        line(p, {{8, 9}, {10.5, 6.5}});
        line(p, {{6.5, 1.8}, {9.5, 1.8}});
    } else if (name == "sun.max") {
        p.addEllipse(QPointF(8, 8), 2.8, 2.8);
        for (int i = 0; i < 8; ++i) {
            // Eight rays, 45 degrees apart, start clear of the disc: i = 0 runs from (12.6, 8) to
            // (14.6, 8), i = 2 points straight down.
            const double a = i * std::numbers::pi / 4;
            line(p, {{8 + 4.6 * std::cos(a), 8 + 4.6 * std::sin(a)}, {8 + 6.6 * std::cos(a), 8 + 6.6 * std::sin(a)}});
        }
    } else if (name == "circle.lefthalf.filled") {
        p.addEllipse(QPointF(8, 8), 6, 6);
    } else if (name == "drop") {
        p.moveTo(8, 1.8);
        p.cubicTo(8, 1.8, 3, 7.5, 3, 10);
        p.cubicTo(3, 12.8, 5.3, 14.5, 8, 14.5);
        p.cubicTo(10.7, 14.5, 13, 12.8, 13, 10);
        p.cubicTo(13, 7.5, 8, 1.8, 8, 1.8);
    } else if (name == "thermometer.medium") {
        p.moveTo(6.5, 9.6);
        p.lineTo(6.5, 3);
        // Qt's arc angles grow anticlockwise, so the negative sweep goes from the left side over
        // the top to the right.
        p.arcTo(QRectF(6.5, 1.5, 3, 3), 180, -180);
        p.lineTo(9.5, 9.6);
        // The bulb, of radius 3 around (8, 11.5), leaves 60 degrees open at the top. That opening
        // is 3 wide, from x = 6.5 to 9.5, and so matches the tube.
        p.arcTo(QRectF(5, 8.5, 6, 6), 60, -300);
        p.closeSubpath();
        line(p, {{8, 6}, {8, 11.5}});
    } else if (name == "eyedropper") {
        line(p, {{2.5, 13.5}, {3, 11}, {9, 5}});
        line(p, {{2.5, 13.5}, {5, 13}, {11, 7}});
        line(p, {{8, 4}, {12, 8}});
        p.addEllipse(QPointF(11.8, 4.2), 2, 2);
    } else if (name == "camera.filters") {
        p.addEllipse(QPointF(6, 6.2), 3.8, 3.8);
        p.addEllipse(QPointF(10, 6.2), 3.8, 3.8);
        p.addEllipse(QPointF(8, 10), 3.8, 3.8);
    } else if (name == "circle.dotted") {
        // drawn as dots: see filled()
    } else if (name == "textformat.size") {
        letterA(p, 1.5, 13.5, 11);
        letterA(p, 9.5, 13.5, 7);
    } else if (name == "textformat") {
        letterA(p, 2.5, 13, 10);
        p.addEllipse(QPointF(11.5, 10.8), 2.2, 2.2);
        line(p, {{13.7, 8.2}, {13.7, 13}});
    } else if (name == "highlighter") {
        line(p, {{3, 13}, {5, 13}, {6.5, 11.5}});
        p.addPolygon(QPolygonF({{5, 10}, {12, 3}, {14, 5}, {7, 12}, {5, 10}}));
        line(p, {{5, 10}, {4, 12}, {7, 12}});
    } else if (name == "a.square") {
        p.addRoundedRect(QRectF(2, 2, 12, 12), 2.5, 2.5);
        letterA(p, 5, 11.5, 7);
    } else if (name == "paintbrush") {
        p.addPolygon(QPolygonF({{13.5, 2.5}, {8, 9}, {7, 8}, {13.5, 2.5}}));
        p.moveTo(6.5, 8.6);
        p.cubicTo(4, 8.6, 4.5, 12, 2, 13.5);
        p.cubicTo(5, 14, 7.8, 13, 7.6, 10);
    }
    return p;
}

QPainterPath filledOnGrid(std::string_view name) {
    QPainterPath p;
    if (name == "circle.lefthalf.filled") {
        p.moveTo(8, 2);
        // From the top anticlockwise through the left to the bottom; closing the subpath adds the
        // straight edge. The circle is the one strokesOnGrid outlines.
        p.arcTo(QRectF(2, 2, 12, 12), 90, 180);
        p.closeSubpath();
    } else if (name == "circle.dotted") {
        for (int i = 0; i < 12; ++i) {
            // Twelve dots, 30 degrees apart, on a circle of radius 6.
            const double a = i * std::numbers::pi / 6;
            p.addEllipse(QPointF(8 + 6 * std::cos(a), 8 + 6 * std::sin(a)), 0.8, 0.8);
        }
    }
    return p;
}

QTransform onto(const QRectF& rect) {
    QTransform toRect;
    // Each QTransform step applies before those already set, so points are scaled first and then
    // moved. For a 13 by 13 rectangle at (2.5, 2.5), grid point (8, 8) lands on (9, 9).
    toRect.translate(rect.x(), rect.y());
    toRect.scale(rect.width() / 16, rect.height() / 16);
    return toRect;
}

}  // namespace

bool RowSymbols::contains(std::string_view name) {
    for (const std::string_view known : symbolNames)
        if (known == name) return true;
    return false;
}

// Only the geometry is scaled; the line width stays that of the caller's pen.
QPainterPath RowSymbols::strokes(std::string_view name, const QRectF& rect) { return onto(rect).map(strokesOnGrid(name)); }

QPainterPath RowSymbols::filled(std::string_view name, const QRectF& rect) { return onto(rect).map(filledOnGrid(name)); }

}  // namespace lumivane
