/*
 * Places a thin overlay at a fractional x by splitting it: the widget moves to the whole part, and
 * paintEvent shifts the shape by the remainder.
 */
#include "timeline/PlayheadView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "settings/Palette.h"

namespace lumivane {

PlayheadView::PlayheadView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(width, 0);
}

void PlayheadView::setOriginX(double x) {
    if (x == originX_) return;
    const double oldShift = originX_ - std::floor(originX_);
    originX_ = x;
    // Rounding down keeps the remainder from 0 up to 1 for negative origins too: -0.5 gives
    // position -1 and shift 0.5.
    move(static_cast<int>(std::floor(x)), 0);
    // From 99.5 to 100.5 the move alone is enough; from 99.5 to 100 the picture inside the widget
    // changes as well.
    if (x - std::floor(x) != oldShift) update();
}

void PlayheadView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a shift of 0.5 the centre is 8.5, so the stem fills x 8 to 9 exactly.
    const double cx = width / 2.0 + (originX_ - std::floor(originX_));
    const double h = height();
    QPainterPath path;
    path.moveTo(cx - 5.5, 8);
    path.arcTo(QRectF(cx - 5.5, 5, 6, 6), 180, -90);  // the rounded top-left corner, radius 3
    path.lineTo(cx + 2.5, 5);
    path.arcTo(QRectF(cx + 5.5 - 6, 5, 6, 6), 90, -90);  // the top-right corner
    path.lineTo(cx + 5.5, 13);
    path.lineTo(cx + 0.5, 19);
    path.lineTo(cx + 0.5, h);
    path.lineTo(cx - 0.5, h);
    path.lineTo(cx - 0.5, 19);
    path.lineTo(cx - 5.5, 13);
    path.closeSubpath();
    painter.fillPath(path, Palette::accentColor());
}

}  // namespace lumivane
