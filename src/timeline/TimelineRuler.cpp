// TimelineCanvas: the time ruler, the canvas's top 26 points: ticks and labels at a spacing that follows
// the zoom, marker flags with their names, and the in/out range with its brackets. Painted after the
// clips and opaque, so it covers what scrolled up under it.
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "model/ProjectQueries.h"
#include "settings/Palette.h"
#include "settings/ThemeStore.h"
#include "timeline/RulerTicks.h"
#include "timeline/TimelineCanvas.h"
#include "timeline/TimelineGlyphs.h"
#include "timeline/TimelineTextStyles.h"

namespace lumivane {

namespace styles = TimelineTextStyles;

void TimelineCanvas::drawRuler(QPainter& painter, const Project& project) {
    const TimelineCoordinates c = coordinates();
    const double w = width();
    painter.fillRect(QRectF(0, 0, w, rulerHeight), Palette::panelColor());
    painter.fillRect(QRectF(0, 25, w, 1), Palette::inkColor(Palette::current().strokeAlpha));

    // Ticks, from the first major tick at or left of the view's left edge.
    const RulerTicks ticks = RulerTicks::at(c.pps, project.fps);
    const double interval = ticks.interval;
    const TimeStyle style = ThemeStore::shared().timeStyle();
    const double t0 = c.timeForX(0);
    const double t1 = c.timeForX(w);
    const QColor major = Palette::inkColor(0.28);
    const QColor minor = Palette::inkColor(0.13);
    const QColor labelColour = Palette::textFaintColor();
    // A tick's label starts this far right of it: clear of the playhead's head (5.5 points either side
    // of its line) when the playhead rests on the tick, as it does at the start.
    constexpr double labelInset = 8;
    int guard = 0;  // the spacing keeps ticks apart; this only stops a zoom no spacing reaches
    for (double k = std::floor(t0 / interval); k * interval <= t1 && guard < 10000; ++k, ++guard) {
        const double t = k * interval;
        if (t >= 0) {
            const double x = c.xForTime(t);
            painter.fillRect(QRectF(std::round(x), 17, 1, 8), major);
            styles::draw(painter, styles::tickLabel(), labelColour,
                         QString::fromStdString(ticks.label(t, project.fps, style)), {x + labelInset, 5});
        }
        for (int j = 1; j < ticks.divisions; ++j) {
            const double m = t + j * interval / ticks.divisions;
            if (m >= 0) painter.fillRect(QRectF(std::round(c.xForTime(m)), 21, 1, 4), minor);
        }
    }

    // Marker flags; a later marker is drawn over an earlier one.
    const QColor panel = Palette::panelColor();
    QColor nameColour = Palette::textColor();
    nameColour.setAlphaF(0.92f);
    for (const Marker& marker : sortedMarkers(project)) {
        const double x = std::round(c.xForTime(marker.time));
        const QString name = QString::fromStdString(marker.name);
        const double nameWidth = styles::measure(styles::markerName(), name).width();
        if (!(x + 12 + nameWidth > 0 && x < w + 1)) continue;
        painter.fillRect(QRectF(x + 1, 3, nameWidth + 14, 21), panel);
        const QColor tint = markerTint(marker.tint);
        painter.fillRect(QRectF(x, 4, 1, 21), tint);
        QPainterPath flag;
        flag.moveTo(x, 4);
        flag.lineTo(x + 8, 4);
        flag.lineTo(x + 6, 8);
        flag.lineTo(x + 8, 12);
        flag.lineTo(x, 12);
        flag.closeSubpath();
        painter.fillPath(flag, tint);
        styles::draw(painter, styles::markerName(), nameColour, name, {x + 11, 5});
    }

    // The in/out range: a band with a bracket at each point that is set.
    if (!project.inPoint && !project.outPoint) return;
    const QColor ink = Palette::inkColor();
    if (const auto range = inOutRange(project)) {
        const double start = c.xForTime(range->lower);
        painter.fillRect(QRectF(start, 0, c.xForTime(range->upper) - start, 25), Palette::inkColor(0.06));
    }
    if (project.inPoint) {
        const double x = std::round(c.xForTime(*project.inPoint)) - 1;
        painter.fillRect(QRectF(x, 2, 2, 23), ink);
        painter.fillRect(QRectF(x, 2, 6, 2), ink);
        painter.fillRect(QRectF(x, 23, 6, 2), ink);
    }
    if (project.outPoint) {
        const double x = std::round(c.xForTime(*project.outPoint));
        painter.fillRect(QRectF(x - 1, 2, 2, 23), ink);
        painter.fillRect(QRectF(x - 5, 2, 6, 2), ink);
        painter.fillRect(QRectF(x - 5, 23, 6, 2), ink);
    }
}

}  // namespace lumivane
