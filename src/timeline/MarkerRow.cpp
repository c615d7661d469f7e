/*
 * Draws one line of a marker list as a button and tracks what lights it up. The row holds its own
 * marker and a time text formatted by its creator, so painting asks no model for anything. The
 * current flag and the hover flag change after construction, each change asks for a repaint, and
 * paintEvent lays out dot, name and time afresh from the row's present width.
 */
#include "timeline/MarkerRow.h"

#include <QPainter>
#include <QPainterPath>

#include "settings/Fonts.h"
#include "settings/Palette.h"
#include "timeline/MarkerPanel.h"
#include "timeline/TimelineGlyphs.h"

namespace lumivane {

MarkerRow::MarkerRow(Marker marker, QString time, bool current, QWidget* parent)
    : QAbstractButton(parent), marker_(std::move(marker)), time_(std::move(time)), current_(current) {
    // Tab can reach the row, while a click leaves keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(rowHeight);
    // As wide as the list gives, narrower while its scroll bar shows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The tooltip carries the whole name, since paintEvent may cut it short.
    setToolTip(QString::fromStdString(marker_.name));
}

void MarkerRow::setCurrent(bool current) {
    if (current == current_) return;
    current_ = current;
    update();
}

QSize MarkerRow::sizeHint() const { return {242, rowHeight}; }

void MarkerRow::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovering_ = true;
    update();
}

void MarkerRow::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovering_ = false;
    update();
}

void MarkerRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (hovering_ || current_ || hasFocus()) {
        QPainterPath shape;
        shape.addRoundedRect(box, 5, 5);
        painter.fillPath(shape, MarkerPanel::rowHighlightShade());
    }
    const double padding = 6;
    // Centred by height: in a 26 point row the dot's top lies at (26 - 7) / 2 = 9.5.
    const QRectF dot(padding, (box.height() - 7) / 2, 7, 7);
    painter.setPen(QPen(Palette::inkColor(0.12), 1));  // keeps white visible on a light panel
    painter.setBrush(markerTint(marker_.tint));
    painter.drawEllipse(dot);

    const QFont timeFont = monospacedFont(10.5);
    // The time is measured first because it is drawn whole and the name gets what is left.
    const double timeWidth = QFontMetricsF(timeFont).horizontalAdvance(time_);
    painter.setFont(timeFont);
    painter.setPen(Palette::textFaintColor());
    painter.drawText(QRectF(box.right() - padding - timeWidth, 0, timeWidth, box.height()),
                     Qt::AlignRight | Qt::AlignVCenter, time_);

    const QFont nameFont = interfaceFont(12);
    const double nameX = dot.right() + 9;
    // In a row 242 wide with a time 50 wide, the name runs from 22 to 177, 9 points short of the
    // time at 186. The floor of 0 keeps the width from going negative in a very narrow row.
    const QRectF nameBox(nameX, 0, std::max(0.0, box.right() - padding - timeWidth - 9 - nameX), box.height());
    painter.setFont(nameFont);
    painter.setPen(current_ ? Palette::textColor() : Palette::textDimColor());
    const QString name = QFontMetricsF(nameFont).elidedText(QString::fromStdString(marker_.name), Qt::ElideRight,
                                                            nameBox.width());
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
}

}  // namespace lumivane
