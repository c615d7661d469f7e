/*
 * Draws the ramp toggle and keeps its tooltip and accessible name in step with its state. After
 * construction the state changes only through setOn: a click just runs the action handed to
 * ChromeButton, so the owner has to call setOn to show the result. Painting reads the state and
 * the palette afresh each time.
 */
#include "inspector/RampButton.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

#include "inspector/RampGlyph.h"
#include "settings/Palette.h"

namespace lumivane {

RampButton::RampButton(bool on, std::optional<QString> help, std::function<void()> action, QWidget* parent)
    : ChromeButton(std::move(action), parent), on_(on), help_(std::move(help)) {
    setFixedSize(18, 18);
    setFocusPolicy(Qt::TabFocus);
    updateToolTip();
}

void RampButton::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    updateToolTip();
    update();
}

// No repaint here: the help text shows only in the tooltip and the accessible name, never in the
// drawing.
void RampButton::setHelp(std::optional<QString> help) {
    if (help == help_) return;
    help_ = std::move(help);
    updateToolTip();
}

void RampButton::updateToolTip() {
    // Help wins over the state, so while it is set, setOn leaves the tip as it is.
    const QString tip = help_ ? *help_
                        : on_ ? QStringLiteral("Remove the speed ramp")
                              : QStringLiteral("Speed ramp: ease into and out of the speed");
    setToolTip(tip);
    setAccessibleName(tip);
}

QSize RampButton::sizeHint() const { return {18, 18}; }

void RampButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, 18, 18);
    QPainterPath back;
    back.addRoundedRect(bounds, 4, 4);
    QColor fill;
    if (on_) {
        fill = Palette::accentColor();
        fill.setAlphaF(0.16);
    } else {
        fill = hoverBlend(Palette::inkColor(0.06), Palette::inkColor(0.12));
    }
    painter.fillPath(back, fill);
    if (keyboardFocus()) painter.strokePath(back, QPen(Palette::accentColor(), 1));
    QRectF glyph(0, 0, 11, 8);
    // Centred on (9, 9), the glyph covers x from 3.5 to 14.5 and y from 5 to 13.
    glyph.moveCenter(bounds.center());
    painter.strokePath(RampGlyph::path(glyph), QPen(on_ ? Palette::accentColor() : Palette::textDimColor(), lineWidth,
                                                    Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

}  // namespace lumivane
