/*
 * Paints the icon at the head of a row, either from a named symbol or as an arrow beside a bar.
 * The static paint does all the drawing and needs no widget, so other painting code can call it
 * with its own box and colour; paintEvent passes it the stored icon and the colour function's
 * current result.
 */
#include "inspector/RowIconView.h"

#include <QPainter>
#include <QPainterPath>

#include <string>
#include <utility>

#include "inspector/RowSymbols.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

// Only the width is fixed; the height comes from the layout, and the icon is centred in whatever
// results.
RowIconView::RowIconView(RowIcon icon, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), color_([] { return Palette::textDimColor(); }) {
    setFixedWidth(18);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RowIconView::setIcon(RowIcon icon) {
    if (icon == icon_) return;
    icon_ = std::move(icon);
    update();
}

// Functions cannot be compared, so this repaints on every call. The function must be callable, as
// paintEvent calls it unchecked.
void RowIconView::setColor(std::function<QColor()> color) {
    color_ = std::move(color);
    update();
}

void RowIconView::paint(QPainter& painter, const QRectF& box, const RowIcon& icon, const QColor& color) {
    if (icon.kind == RowIcon::Kind::symbol) {
        const std::string name = icon.symbol.toStdString();
        // The shared glyph set wins when both sets hold a name. A name in neither also goes to
        // Glyph::paint.
        if (!Glyph::isKnown(name) && RowSymbols::contains(name)) {
            // The inspector's own drawings, in a 13-point square like the shared glyphs at 11 points.
            QRectF square(0, 0, 13, 13);
            square.moveCenter(box.center());
            // The painter belongs to the caller, so its pen, brush and hints are put back
            // afterwards.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(RowSymbols::strokes(name, square));
            painter.fillPath(RowSymbols::filled(name, square), color);
            painter.restore();
            return;
        }
        Glyph::paint(painter, box, name, 11, QFont::Medium, color);
        return;
    }
    const QSizeF arrow = Glyph::frameSize("arrow.right", 9);
    constexpr double barWidth = 1.5;
    constexpr double barHeight = 10;
    constexpr double gap = 1;
    // Arrow, gap and bar are centred as one group. With an arrow frame 9 wide and the centre at x
    // = 9, the total is 11.5 and the group starts at 3.25: a fade-in puts the bar at 13.25, a
    // fade-out puts the bar at 3.25 and the arrow at 5.75.
    const double total = arrow.width() + gap + barWidth;
    const double left = box.center().x() - total / 2;
    const bool in = icon.kind == RowIcon::Kind::fadeIn;
    const double arrowLeft = in ? left : left + barWidth + gap;
    const double barLeft = in ? left + arrow.width() + gap : left;
    Glyph::paint(painter, QRectF(QPointF(arrowLeft, box.top()), QSizeF(arrow.width(), box.height())), "arrow.right", 9,
                 QFont::DemiBold, color);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(barLeft, box.center().y() - barHeight / 2, barWidth, barHeight), barWidth / 2, barWidth / 2);
    painter.fillPath(bar, color);
    painter.restore();
}

void RowIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), icon_, color_());
}

}  // namespace lumivane
