/*
 * Draws a small eye that shows whether a setting is on. A click runs the action given to the
 * constructor and nothing here flips the state; the owner brings it up to date through setOn().
 */
#include "inspector/CaptionEye.h"

#include <QPainter>

#include <utility>

#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

// on_ starts as the opposite of the wanted state so that setOn() gets past its equality check and
// fills in the tooltip and accessible name.
CaptionEye::CaptionEye(bool on, std::function<void()> action, QWidget* parent)
    : ChromeButton(std::move(action), parent), on_(!on) {
    setFixedSize(20, 20);
    setFocusPolicy(Qt::TabFocus);
    setOn(on);
}

void CaptionEye::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    setToolTip(on_ ? "Hide" : "Show");
    setAccessibleName(on_ ? "Hide" : "Show");
    update();
}

QSize CaptionEye::sizeHint() const { return {20, 20}; }

void CaptionEye::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = on_ ? Palette::textDimColor() : Palette::textFaintColor();
    // Hovering brightens the eye by a tenth.
    colour = hoverBlend(colour, colour.lighter(110));
    Glyph::paint(painter, QRectF(0, 0, 20, 20), on_ ? "eye" : "eye.slash", 9.5, QFont::DemiBold, colour);
    if (keyboardFocus()) {
        painter.setPen(QPen(Palette::accentColor(), 1));
        painter.drawRoundedRect(QRectF(0.5, 0.5, 19, 19), 4, 4);
    }
}

}  // namespace lumivane
