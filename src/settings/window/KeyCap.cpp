/*
 * Draws a short text as a keyboard key, sized from the font set in the constructor, so sizeHint
 * and paintEvent measure and draw with the same face.
 */
#include "settings/window/KeyCap.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "settings/Palette.h"

namespace lumivane {

KeyCap::KeyCap(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    QFont face = font();
    face.setPixelSize(12);
    face.setWeight(QFont::Medium);
    setFont(face);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KeyCap::sizeHint() const {
    // Rounded up so the text isn't clipped: an advance of 20.3 gives 21 + 14 = 35, while 6.4 gives
    // 21 and is raised to 24.
    const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text_))) + 14;
    return {std::max(24, width), 22};
}

void KeyCap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::inkColor(0.1), 1));
    painter.setBrush(Palette::raisedColor());
    // The half-pixel inset centres the 1-wide line on whole pixels, which keeps it sharp and
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
    painter.setPen(Palette::textColor());
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

}  // namespace lumivane
