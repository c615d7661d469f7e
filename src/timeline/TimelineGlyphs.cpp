/*
 * Maps a marker tint to its fixed colour and paints the colour wheel from a constant wedge table.
 * Both functions keep no state between calls.
 */
#include "timeline/TimelineGlyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <numbers>

namespace lumivane {

QColor markerTint(MarkerTint tint) {
    switch (tint) {
    case MarkerTint::white:
        return QColor(0xED, 0xED, 0xEA);
    case MarkerTint::yellow:
        return QColor(0xF2, 0xB3, 0x3D);
    case MarkerTint::green:
        return QColor(0x6C, 0xC0, 0x8B);
    case MarkerTint::blue:
        return QColor(0x5B, 0x9B, 0xF0);
    case MarkerTint::purple:
        return QColor(0xB0, 0x7C, 0xF0);
    // Red shares the return below the switch, which also answers for a value outside the enum.
    case MarkerTint::red:
        break;
    }
    return QColor(0xF0, 0x50, 0x3C);
}

void drawGradeWheel(QPainter& painter, QPointF centre, double r) {
    struct Wedge {
        double start;  // radians, clockwise on screen from +x
        float red, green, blue;
    };
    constexpr double pi = std::numbers::pi;
    // Starts lie pi/3 apart. Each wedge's extra 0.02 radians is covered by the next; the last
    // one's laps over the first.
    static constexpr Wedge wedges[] = {{-pi / 2, 1.0f, 0.35f, 0.29f},    {-pi / 6, 1.0f, 0.82f, 0.29f},
                                       {pi / 6, 0.35f, 0.86f, 0.42f},    {pi / 2, 0.29f, 0.72f, 1.0f},
                                       {5 * pi / 6, 0.6f, 0.42f, 1.0f},  {7 * pi / 6, 1.0f, 0.35f, 0.6f}};
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.5f));
    painter.drawEllipse(centre, r + 0.75, r + 0.75);
    const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    constexpr double degrees = 180 / pi;
    for (const Wedge& wedge : wedges) {
        // Qt's angles turn the other way, in degrees.
        QPainterPath path;
        path.moveTo(centre);
        // Negating turns clockwise radians into Qt's counter-clockwise degrees: start -pi/2
        // becomes +90, twelve o'clock, and the sweep is about -61.1 degrees, a sixth plus the
        // overlap.
        path.arcTo(box, -wedge.start * degrees, -(pi / 3 + 0.02) * degrees);
        path.closeSubpath();
        painter.fillPath(path, QColor::fromRgbF(wedge.red, wedge.green, wedge.blue));
    }
    painter.restore();
}

}  // namespace lumivane
