/*
 * Draws a text toggle whose on state comes from outside through setOn; nothing here flips it on a
 * click, which is left to the action.
 */
#include "timeline/ToggleChip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "settings/Fonts.h"
#include "settings/Palette.h"
#include "timeline/ToolbarWash.h"

namespace lumivane {

ToggleChip::ToggleChip(QString title, QString help, std::function<void()> action, QWidget* parent)
    : ChromeButton(std::move(action), parent), title_(std::move(title)) {
    setFocusPolicy(Qt::NoFocus);
    setToolTip(help);
    setAccessibleName(title_);
    // Needs title_, which the initializer list has already set.
    setFixedSize(sizeHint());
}

QSize ToggleChip::sizeHint() const {
    const double text = QFontMetricsF(interfaceFont(11.5, QFont::Medium)).horizontalAdvance(title_);
    // Rounded up so that a fraction can't cut the title: 31.2 gives 51.2, then 52. The font must
    // match the one in paintEvent.
    return {static_cast<int>(std::ceil(text + 20)), 24};
}

void ToggleChip::setOn(bool on) {
    // Callers may set the same state repeatedly; only a change repaints.
    if (on == on_) return;
    on_ = on;
    update();
}

void ToggleChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHoverWash(painter, rect(), hoverBlend(Palette::inkColor(0), hoverWash()));
    QColor faint = Palette::textDimColor();
    faint.setAlphaF(0.2);
    QColor brighter = Palette::textDimColor();
    brighter.setAlphaF(0.6);
    painter.setPen(on_ ? hoverBlend(Palette::textDimColor(), Palette::textColor()) : hoverBlend(faint, brighter));
    painter.setFont(interfaceFont(11.5, QFont::Medium));
    painter.drawText(rect(), Qt::AlignCenter, title_);
}

}  // namespace lumivane
