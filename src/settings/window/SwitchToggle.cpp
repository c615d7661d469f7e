/*
 * Paints a two-state button as a sliding switch. The state itself, its toggling by mouse and
 * keyboard and its signals come from QAbstractButton in checkable mode, so painting only reads
 * them.
 */
#include "settings/window/SwitchToggle.h"

#include <QPainter>

#include "settings/Palette.h"

namespace lumivane {

SwitchToggle::SwitchToggle(bool on, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setChecked(on);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitchToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.4);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(hasFocus() ? QPen(Palette::accentColor(), 1.5) : Qt::NoPen);
    painter.setBrush(isChecked() ? Palette::accentColor() : Palette::inkColor(0.22));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 28 × 16 the track runs from 0.5 to 27.5 and is 15 high, so the knob is 12 wide. It sits
    // at x = 2 when off and at 14 when on, 1.5 from the track's edge.
    const double knob = track.height() - 3;
    const double x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
}

}  // namespace lumivane
