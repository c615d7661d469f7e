/*
 * Paints a rounded text button that looks active or not according to a flag set from outside;
 * nothing here changes the flag on a click. textColor() and fillColor() work the colours out again
 * on each paint from the flag, the hover and the current palette.
 */
#include "inspector/Chip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

Chip::Chip(QString label, bool active, std::function<void()> action, QWidget* parent)
    : ChromeButton(std::move(action), parent), active_(active) {
    setFont(interfaceFont(10, QFont::Medium));
    setText(std::move(label));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Chip::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    update();
}

void Chip::setLabel(const QString& label) {
    setText(label);
    // sizeHint() follows the text and the size policy is Fixed, so the layout must be asked to
    // measure again or the old width stays.
    updateGeometry();
}

QColor Chip::textColor() const {
    if (active_) return Palette::accentColor();
    return hoverBlend(Palette::textDimColor(), Palette::textColor());
}

QColor Chip::fillColor() const {
    if (active_) {
        QColor fill = Palette::accentColor();
        fill.setAlphaF(0.16);
        return fill;
    }
    return hoverBlend(Palette::fieldColor(), Palette::inkColor(Palette::current().hoverAlpha));
}

QSize Chip::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Rounded up so that the text isn't cut: an advance of 31.2 gives 51.2 and a width of 52.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 20)), 26};
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 7, 7);
    painter.fillPath(shape, fillColor());
    if (keyboardFocus())
        painter.strokePath(shape, QPen(Palette::accentColor(), 1.5));
    painter.setPen(textColor());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace lumivane
