#include "inspector/RowIconView.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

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

void RowIconView::setColor(std::function<QColor()> color) {
    color_ = std::move(color);
    update();
}

void RowIconView::paint(QPainter& painter, const QRectF& box, const RowIcon& icon, const QColor& color) {
    if (icon.kind == RowIcon::Kind::symbol) {
        Glyph::paint(painter, box, icon.symbol.toStdString(), 11, QFont::Medium, color);
        return;
    }
    const QSizeF arrow = Glyph::frameSize("arrow.right", 9);
    constexpr double barWidth = 1.5;
    constexpr double barHeight = 10;
    constexpr double gap = 1;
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
