#include "settings/SymbolRegistry.h"

#include <QPolygonF>

#include <cmath>
#include <string>
#include <utility>

namespace lumivane {

namespace {

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath bar(double x, double y, double width, double height) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, width, height), 0.8, 0.8);
    return path;
}

// A four-pointed sparkle: its tips `r` from the centre, its sides curved in toward the centre.
QPainterPath sparkle(double cx, double cy, double r) {
    const double pinch = r * 0.14;
    QPainterPath path;
    path.moveTo(cx, cy - r);
    path.quadTo(cx + pinch, cy - pinch, cx + r, cy);
    path.quadTo(cx + pinch, cy + pinch, cx, cy + r);
    path.quadTo(cx - pinch, cy + pinch, cx - r, cy);
    path.quadTo(cx - pinch, cy - pinch, cx, cy - r);
    path.closeSubpath();
    return path;
}

// A straight rod `halfWidth` thick either side of the line from `from` to `to`.
QPainterPath rod(QPointF from, QPointF to, double halfWidth) {
    const QPointF along = to - from;
    const double length = std::hypot(along.x(), along.y());
    const QPointF across(-along.y() / length * halfWidth, along.x() / length * halfWidth);
    return polygon({from + across, to + across, to - across, from - across});
}

QPainterPath united(std::initializer_list<QPainterPath> parts) {
    QPainterPath path;
    for (const auto& part : parts) path.addPath(part);
    return path;
}

const std::vector<std::pair<std::string, SymbolShape>>& table() {
    static const std::vector<std::pair<std::string, SymbolShape>> symbols{
        {"play.fill", {polygon({{4, 2.2}, {14, 8}, {4, 13.8}})}},
        {"pause.fill", {united({bar(3.5, 2.5, 3.3, 11), bar(9.2, 2.5, 3.3, 11)})}},
        {"stop.fill", {united({bar(3, 3, 10, 10)})}},
        {"backward.end.fill", {united({bar(2.5, 3, 2.2, 10), polygon({{13.5, 3}, {13.5, 13}, {5.2, 8}})})}},
        {"forward.end.fill", {united({polygon({{2.5, 3}, {2.5, 13}, {10.8, 8}}), bar(11.3, 3, 2.2, 10)})}},
        {"backward.frame.fill", {united({polygon({{10, 3}, {10, 13}, {2, 8}}), bar(11.5, 3, 2.2, 10)})}},
        {"forward.frame.fill", {united({bar(2.3, 3, 2.2, 10), polygon({{6, 3}, {6, 13}, {14, 8}})})}},
        {"chevron.down", {[] {
                              QPainterPath path;
                              path.moveTo(3.5, 6);
                              path.lineTo(8, 10.5);
                              path.lineTo(12.5, 6);
                              return path;
                          }(),
                          false}},
        {"repeat", {[] {
                        QPainterPath path;
                        path.moveTo(3, 9);
                        path.lineTo(3, 6.5);
                        path.quadTo(3, 4.5, 5, 4.5);
                        path.lineTo(12.5, 4.5);
                        path.moveTo(10.5, 2.5);
                        path.lineTo(12.5, 4.5);
                        path.lineTo(10.5, 6.5);
                        path.moveTo(13, 7);
                        path.lineTo(13, 9.5);
                        path.quadTo(13, 11.5, 11, 11.5);
                        path.lineTo(3.5, 11.5);
                        path.moveTo(5.5, 9.5);
                        path.lineTo(3.5, 11.5);
                        path.lineTo(5.5, 13.5);
                        return path;
                    }(),
                    false}},
        {"arrow.up.left.and.arrow.down.right", {[] {
                                                    QPainterPath path;
                                                    path.moveTo(7, 7);
                                                    path.lineTo(3, 3);
                                                    path.moveTo(3, 7);
                                                    path.lineTo(3, 3);
                                                    path.lineTo(7, 3);
                                                    path.moveTo(9, 9);
                                                    path.lineTo(13, 13);
                                                    path.moveTo(9, 13);
                                                    path.lineTo(13, 13);
                                                    path.lineTo(13, 9);
                                                    return path;
                                                }(),
                                                false}},
        {"arrow.down.right.and.arrow.up.left", {[] {
                                                    QPainterPath path;
                                                    path.moveTo(2.5, 2.5);
                                                    path.lineTo(7, 7);
                                                    path.moveTo(3, 7);
                                                    path.lineTo(7, 7);
                                                    path.lineTo(7, 3);
                                                    path.moveTo(13.5, 13.5);
                                                    path.lineTo(9, 9);
                                                    path.moveTo(9, 13);
                                                    path.lineTo(9, 9);
                                                    path.lineTo(13, 9);
                                                    return path;
                                                }(),
                                                false}},
        {"sparkles", {united({sparkle(6.5, 9.5, 5.5), sparkle(12.5, 4, 2.6), sparkle(13, 11.8, 1.5)})}},
        {"wand.and.sparkles", {united({rod({2, 14}, {10.5, 5.5}, 1.0), sparkle(12.5, 3.5, 2.6),
                                       sparkle(5.5, 3.8, 1.6), sparkle(13.2, 10, 1.6)})}},
    };
    return symbols;
}

}  // namespace

const SymbolShape* SymbolRegistry::find(std::string_view name) {
    for (const auto& [symbolName, shape] : table())
        if (symbolName == name) return &shape;
    return nullptr;
}

std::vector<std::string_view> SymbolRegistry::names() {
    std::vector<std::string_view> all;
    for (const auto& entry : table()) all.push_back(entry.first);
    return all;
}

}  // namespace lumivane
