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

// An open stroke through the points.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first) path.moveTo(point);
        else path.lineTo(point);
        first = false;
    }
    return path;
}

QPainterPath roundedBox(double x, double y, double width, double height, double radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, width, height), radius, radius);
    return path;
}

QPainterPath circle(double cx, double cy, double r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// An arc of the circle about (cx, cy) from `start` degrees, sweeping `sweep` degrees (counter-clockwise
// positive, as QPainterPath counts).
QPainterPath arc(double cx, double cy, double r, double start, double sweep) {
    QPainterPath path;
    const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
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
        {"plus", {[] {
                      QPainterPath path;
                      path.moveTo(8, 3);
                      path.lineTo(8, 13);
                      path.moveTo(3, 8);
                      path.lineTo(13, 8);
                      return path;
                  }(),
                  false}},
        {"arrow.down", {[] {
                            QPainterPath path;
                            path.moveTo(8, 2.5);
                            path.lineTo(8, 13);
                            path.moveTo(3.8, 8.8);
                            path.lineTo(8, 13);
                            path.lineTo(12.2, 8.8);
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
        // The inspector's header, row and list symbols (stroked line drawings).
        {"chevron.right", {polyline({{6, 3.5}, {10.5, 8}, {6, 12.5}}), false}},
        {"arrow.right", {united({polyline({{2.5, 8}, {13, 8}}), polyline({{9, 4}, {13.2, 8}, {9, 12}})}), false}},
        {"arrow.up.and.down", {united({polyline({{8, 2}, {8, 14}}), polyline({{5, 5}, {8, 2}, {11, 5}}),
                                       polyline({{5, 11}, {8, 14}, {11, 11}})}),
                               false}},
        {"checkmark", {polyline({{3, 8.5}, {6.5, 12}, {13, 4}}), false}},
        // The settings window's tab symbols.
        {"gearshape", {united({circle(8, 8, 4.2), circle(8, 8, 1.7), polyline({{8, 1.5}, {8, 3.8}}),
                               polyline({{8, 12.2}, {8, 14.5}}), polyline({{1.5, 8}, {3.8, 8}}),
                               polyline({{12.2, 8}, {14.5, 8}}), polyline({{3.4, 3.4}, {5, 5}}),
                               polyline({{11, 11}, {12.6, 12.6}}), polyline({{3.4, 12.6}, {5, 11}}),
                               polyline({{11, 5}, {12.6, 3.4}})}),
                       false}},
        {"keyboard", {united({roundedBox(1.5, 4, 13, 8.5, 1.5), polyline({{4, 6.5}, {4.6, 6.5}}),
                              polyline({{6.6, 6.5}, {7.2, 6.5}}), polyline({{9.2, 6.5}, {9.8, 6.5}}),
                              polyline({{11.6, 6.5}, {12.2, 6.5}}), polyline({{5, 10}, {11, 10}})}),
                      false}},
        {"arrow.down.circle", {united({circle(8, 8, 6.2), polyline({{8, 4.5}, {8, 11}}),
                                       polyline({{5.3, 8.5}, {8, 11.2}, {10.7, 8.5}})}),
                               false}},
        {"magnifyingglass", {united({circle(7, 7, 4.5), polyline({{10.3, 10.3}, {14, 14}})}), false}},
        {"square.fill", {roundedBox(2.5, 2.5, 11, 11, 2)}},
        {"speaker.wave.2", {united({polygon({{2, 6}, {4.5, 6}, {8, 3}, {8, 13}, {4.5, 10}, {2, 10}}),
                                    arc(8, 8, 3, -40, 80), arc(8, 8, 5.5, -45, 90)}),
                            false}},
        {"waveform", {united({polyline({{2, 6.5}, {2, 9.5}}), polyline({{4.5, 4}, {4.5, 12}}),
                              polyline({{7, 2}, {7, 14}}), polyline({{9.5, 5}, {9.5, 11}}),
                              polyline({{12, 3.5}, {12, 12.5}}), polyline({{14.5, 6.5}, {14.5, 9.5}})}),
                      false}},
        {"film", {united({roundedBox(2.5, 2, 11, 12, 1.5), polyline({{5.5, 2}, {5.5, 14}}),
                          polyline({{10.5, 2}, {10.5, 14}}), polyline({{2.5, 5}, {5.5, 5}}),
                          polyline({{2.5, 8}, {5.5, 8}}), polyline({{2.5, 11}, {5.5, 11}}),
                          polyline({{10.5, 5}, {13.5, 5}}), polyline({{10.5, 8}, {13.5, 8}}),
                          polyline({{10.5, 11}, {13.5, 11}})}),
                  false}},
        {"photo", {united({roundedBox(1.5, 3, 13, 10, 1.5), polyline({{1.5, 12}, {6, 7.5}, {9, 10.5}, {11, 8.5}, {14.5, 12}}),
                           circle(11, 6, 1.2)}),
                   false}},
        {"rectangle.on.rectangle", {united({polyline({{4.5, 6}, {4.5, 2.5}, {14.5, 2.5}, {14.5, 10}, {11.5, 10}}),
                                            roundedBox(1.5, 6, 10, 7.5, 1.2)}),
                                    false}},
        {"square.stack", {united({roundedBox(2.5, 5.5, 11, 9, 1.5), polyline({{4, 3.5}, {12, 3.5}}),
                                  polyline({{5.5, 1.5}, {10.5, 1.5}})}),
                          false}},
        {"captions.bubble", {united({roundedBox(1.5, 2.5, 13, 9.5, 2), polyline({{4.5, 12}, {4.5, 14.5}, {7.5, 12}}),
                                     polyline({{4, 6}, {8, 6}}), polyline({{9.5, 6}, {12, 6}}),
                                     polyline({{4, 9}, {6.5, 9}}), polyline({{8, 9}, {12, 9}})}),
                             false}},
        // The export sheet's, the export pill's and the job list's.
        {"folder", {polygon({{1.5, 3}, {6, 3}, {7.5, 4.8}, {14.5, 4.8}, {14.5, 13}, {1.5, 13}}), false}},
        {"display", {united({roundedBox(1.5, 2.5, 13, 8.5, 1.2), polyline({{8, 11}, {8, 13.5}}),
                             polyline({{5, 13.5}, {11, 13.5}})}),
                     false}},
        {"doc", {united({polygon({{3.5, 1.5}, {9.5, 1.5}, {12.5, 4.5}, {12.5, 14.5}, {3.5, 14.5}}),
                         polyline({{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}})}),
                 false}},
        {"xmark", {united({polyline({{4, 4}, {12, 12}}), polyline({{12, 4}, {4, 12}})}), false}},
        {"xmark.circle", {united({circle(8, 8, 6.3), polyline({{5.6, 5.6}, {10.4, 10.4}}),
                                  polyline({{10.4, 5.6}, {5.6, 10.4}})}),
                          false}},
        {"clock", {united({circle(8, 8, 6.3), polyline({{8, 4.5}, {8, 8}, {10.5, 9.5}})}), false}},
        // Filled shapes with their marks cut out (paths fill by the odd-even rule).
        {"checkmark.circle.fill", {united({circle(8, 8, 6.8), polygon({{4.2, 8.3}, {5.4, 7.1}, {7, 8.7}, {10.6, 5.1},
                                                                        {11.8, 6.3}, {7, 11.1}})})}},
        {"exclamationmark.triangle.fill", {united({polygon({{8, 1.5}, {15, 14.2}, {1, 14.2}}), bar(7.2, 5.5, 1.6, 5),
                                                   circle(8, 12.1, 0.95)})}},
        {"clock.arrow.circlepath", {united({arc(8, 8, 5.8, 160, -290), polyline({{0.9, 7.2}, {2.4, 9.6}, {4.4, 7.6}}),
                                            polyline({{8, 4.8}, {8, 8}, {10.4, 9.4}})}),
                                    false}},
        // The media library's (besides the folder and the warning triangle above).
        {"chevron.left", {polyline({{10, 3.5}, {5.5, 8}, {10, 12.5}}), false}},
        {"xmark.circle.fill", {circle(8, 8, 6.5).subtracted(
                                  rod({5.3, 5.3}, {10.7, 10.7}, 0.75).united(rod({10.7, 5.3}, {5.3, 10.7}, 0.75)))}},
        {"text.bubble", {united({roundedBox(1.5, 2.5, 13, 9, 2.5), polyline({{4.5, 11.5}, {4, 14.5}, {8, 11.5}}),
                                 polyline({{4.5, 5.5}, {11.5, 5.5}}), polyline({{4.5, 8.5}, {9.5, 8.5}})}),
                         false}},
        {"arrow.down.to.line", {united({polyline({{8, 2}, {8, 10.5}}), polyline({{4.5, 7}, {8, 10.5}, {11.5, 7}}),
                                        polyline({{3, 13.5}, {13, 13.5}})}),
                                false}},
        // The assistant's effort chip: a gauge, its needle a third of the way round.
        {"gauge.with.dots.needle.33percent", {united({arc(8, 9.5, 6.5, 200, -220), circle(3.9, 8.2, 0.3),
                                                      circle(8, 5.2, 0.3), circle(12.1, 8.2, 0.3),
                                                      polyline({{8, 9.5}, {5.4, 6.1}}), circle(8, 9.5, 0.9)}),
                                              false}},
        // The assistant's popover: the Ideas button, the agents' stand-in logos, the model on this computer.
        {"lightbulb", {united({arc(8, 6.5, 4.5, -40, 260), polyline({{4.6, 9.4}, {5.9, 11.2}, {10.1, 11.2}, {11.4, 9.4}}),
                               polyline({{6, 13}, {10, 13}}), polyline({{6.8, 14.6}, {9.2, 14.6}})}),
                       false}},
        {"asterisk", {united({rod({8, 1.8}, {8, 14.2}, 1.1), rod({2.6, 4.9}, {13.4, 11.1}, 1.1),
                              rod({2.6, 11.1}, {13.4, 4.9}, 1.1)})}},
        {"circle.dashed", {[] {
                               QPainterPath path;
                               for (int i = 0; i < 8; ++i) path.addPath(arc(8, 8, 6, i * 45 + 8, 29));
                               return path;
                           }(),
                           false}},
        {"cpu", {united({roundedBox(4, 4, 8, 8, 1.5), roundedBox(6.3, 6.3, 3.4, 3.4, 0.6),
                         polyline({{6, 1.8}, {6, 4}}), polyline({{10, 1.8}, {10, 4}}), polyline({{6, 12}, {6, 14.2}}),
                         polyline({{10, 12}, {10, 14.2}}), polyline({{1.8, 6}, {4, 6}}), polyline({{1.8, 10}, {4, 10}}),
                         polyline({{12, 6}, {14.2, 6}}), polyline({{12, 10}, {14.2, 10}})}),
                 false}},
        // The Ideas menu's rows.
        {"scissors", {united({circle(4.2, 11.8, 2.2), circle(11.8, 11.8, 2.2), polyline({{5.6, 10.1}, {11.5, 1.8}}),
                              polyline({{10.4, 10.1}, {4.5, 1.8}})}),
                      false}},
        {"metronome", {united({polygon({{5.8, 1.8}, {10.2, 1.8}, {13, 14.2}, {3, 14.2}}), polyline({{8, 11}, {11.8, 4}}),
                               polyline({{4, 11}, {12, 11}})}),
                       false}},
        {"camera.filters", {united({circle(8, 5.6, 3.6), circle(5.6, 10, 3.6), circle(10.4, 10, 3.6)}), false}},
        {"wand.and.stars", {united({rod({2.2, 13.8}, {10, 6}, 0.9), sparkle(12, 3.6, 2.4), sparkle(13.6, 9.6, 1.5),
                                    sparkle(5.6, 2.8, 1.5)})}},
        {"star", {polygon({{8, 1.6}, {9.9, 5.9}, {14.5, 6.3}, {11, 9.3}, {12.1, 13.9}, {8, 11.5}, {3.9, 13.9},
                           {5, 9.3}, {1.5, 6.3}, {6.1, 5.9}}),
                  false}},
        {"iphone", {united({roundedBox(4.5, 1.5, 7, 13, 1.8), polyline({{7, 3.3}, {9, 3.3}})}), false}},
        {"timer", {united({circle(8, 9, 5.6), polyline({{8, 9}, {10.6, 6.4}}), polyline({{6.5, 1.6}, {9.5, 1.6}}),
                           polyline({{8, 1.6}, {8, 3.4}})}),
                   false}},
        {"tortoise", {united({arc(7, 10.5, 5, 0, 180), polyline({{2, 10.5}, {14.5, 10.5}}), circle(13.4, 8.6, 1.3),
                              polyline({{4, 10.5}, {3.5, 13}}), polyline({{10, 10.5}, {10.5, 13}})}),
                      false}},
        {"slider.horizontal.3", {united({polyline({{2, 4}, {14, 4}}), polyline({{2, 8}, {14, 8}}), polyline({{2, 12}, {14, 12}}),
                                         circle(10, 4, 1.5), circle(5.5, 8, 1.5), circle(11, 12, 1.5)}),
                                 false}},
        {"wind", {[] {
                      QPainterPath path;
                      path.moveTo(1.8, 6);
                      path.lineTo(10, 6);
                      path.cubicTo(13.5, 6, 13.5, 1.8, 10.5, 2.3);
                      path.moveTo(1.8, 9.5);
                      path.lineTo(12.3, 9.5);
                      path.cubicTo(15.2, 9.5, 15, 13.6, 12, 13.2);
                      path.moveTo(1.8, 12.8);
                      path.lineTo(7, 12.8);
                      return path;
                  }(),
                  false}},
        {"book", {united({polyline({{8, 4}, {8, 13.8}}), polygon({{8, 4}, {5, 2.6}, {1.8, 2.6}, {1.8, 12.4}, {5, 12.4}, {8, 13.8}}),
                          polygon({{8, 4}, {11, 2.6}, {14.2, 2.6}, {14.2, 12.4}, {11, 12.4}, {8, 13.8}})}),
                  false}},
        {"person.wave.2", {united({circle(7, 4, 2.2), arc(7, 14.5, 4.6, 0, 180), arc(12, 4.5, 2, -50, 100),
                                   arc(12, 4.5, 3.6, -50, 100)}),
                           false}},
        {"music.note", {united({circle(5.2, 12, 2.3), rod({7.1, 12}, {7.1, 2}, 0.55), rod({7.1, 2.3}, {11.8, 4.2}, 0.6)})}},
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
