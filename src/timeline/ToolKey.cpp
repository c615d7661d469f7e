/*
 * Paints a tool's symbol according to a chosen state that the owner sets through setOn; a click
 * only runs the action.
 */
#include "timeline/ToolKey.h"

#include <QPainter>
#include <QPainterPath>

#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

ToolKey::ToolKey(QString symbol, QString help, std::function<void()> action, QWidget* parent)
    : ChromeButton(std::move(action), parent), symbol_(std::move(symbol)) {
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(30, 24);
    setToolTip(help);
    // The key has no text of its own, so the help text also names it for assistive tools.
    setAccessibleName(help);
}

void ToolKey::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

void ToolKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, 30, 24);
    if (on_) {
        QPainterPath background;
        background.addRoundedRect(frame, 6, 6);
        painter.fillPath(background, Palette::raisedColor());
        QPainterPath border;
        // Inset by half a point so that the 1-wide pen stays wholly inside the frame; the radius
        // shrinks by the same half.
        border.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        painter.setPen(QPen(Palette::inkColor(0.1), 1));
        painter.drawPath(border);
    }
    // A chosen key is already at full brightness, so hovering changes nothing.
    const QColor ink = on_ ? Palette::textColor() : hoverBlend(Palette::textDimColor(), Palette::textColor());
    Glyph::paint(painter, frame, symbol_.toStdString(), 12, QFont::Medium, ink);
}

}  // namespace lumivane
