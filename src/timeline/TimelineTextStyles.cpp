/*
 * Builds the canvas fonts and places text with them. Each style function keeps its font in a
 * thread_local static and returns a reference to it, so a repeat call builds nothing, and the
 * reference must not outlive the thread that asked.
 */
#include "timeline/TimelineTextStyles.h"

#include <QFontMetricsF>
#include <QPainter>

#include "settings/Fonts.h"

namespace lumivane::TimelineTextStyles {

const QFont& tickLabel() {
    thread_local const QFont font = monospacedDigitFont(10, QFont::Normal);
    return font;
}
const QFont& markerName() {
    thread_local const QFont font = monospacedFont(10, QFont::Medium);
    return font;
}
const QFont& clipLabel() {
    thread_local const QFont font = interfaceFont(10.5, QFont::DemiBold);
    return font;
}
const QFont& bubble() {
    thread_local const QFont font = monospacedDigitFont(10.5, QFont::DemiBold);
    return font;
}
const QFont& readout() {
    thread_local const QFont font = monospacedDigitFont(10, QFont::Medium);
    return font;
}
const QFont& hint() {
    thread_local const QFont font = interfaceFont(11.5, QFont::Normal);
    return font;
}
const QFont& caption() {
    thread_local const QFont font = interfaceFont(10.5, QFont::Medium);
    return font;
}

QSizeF measure(const QFont& font, const QString& text) {
    // The width is the pen advance, not the inked box; an empty text still has the line's full
    // height.
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void draw(QPainter& painter, const QFont& font, const QColor& color, const QString& text, QPointF topLeft) {
    painter.setFont(font);
    painter.setPen(color);
    // drawText takes the baseline at a point, so the ascent is added: top 20 with ascent 9 draws
    // at 29.
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font).ascent()), text);
}

}  // namespace lumivane::TimelineTextStyles
