/*
 * Turns presses and drags into calls of onSeek_ and paints the bar from progress_, opacity_, the
 * drag flag and the hover fade. A seek leaves progress_ alone: the playhead moves once the owner
 * hands the new position back through setProgress. dragging_ runs from a left press to the next
 * release and decides whether moves seek.
 */
#include "app/export/ScrubBar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "settings/HoverFade.h"
#include "settings/Palette.h"

namespace lumivane {

ScrubBar::ScrubBar(std::function<void(double)> onSeek, QWidget* parent)
    : QWidget(parent), onSeek_(std::move(onSeek)), hover_(new HoverFade(this)) {
    setFixedHeight(22);
    setCursor(Qt::PointingHandCursor);
}

void ScrubBar::setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

bool ScrubBar::hovering() const { return hover_->hovering(); }

void ScrubBar::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

// Divides by at least 1, so a bar of no width can't divide by zero. On a bar 200 wide, x = 250
// gives 1.25.
void ScrubBar::seekAt(double x) {
    dragging_ = true;
    if (onSeek_) onSeek_(x / std::max(width(), 1));
    update();
}

void ScrubBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
    seekAt(event->position().x());
}

void ScrubBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    event->accept();
    seekAt(event->position().x());
}

void ScrubBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseReleaseEvent(event);
    event->accept();
    dragging_ = false;
    update();
}

void ScrubBar::enterEvent(QEnterEvent*) { hover_->setHovering(true); }

void ScrubBar::leaveEvent(QEvent*) { hover_->setHovering(false); }

void ScrubBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(opacity_);
    // A drag counts as fully hovered at once, even if the pointer leaves the bar: the track goes
    // from 3 to 4, the head from 9 to 12.
    const double big = dragging_ ? 1 : hover_->amount();
    const double w = width(), mid = height() / 2.0;
    const double track = 3 + big, head = 9 + 3 * big;
    const double fill = w * progress_;
    const auto capsule = [&](QRectF rect, const QColor& color) {
        painter.setBrush(color);
        painter.drawRoundedRect(rect, std::min(rect.width(), rect.height()) / 2, std::min(rect.width(), rect.height()) / 2);
    };
    capsule(QRectF(0, mid - track / 2, w, track), QColor(255, 255, 255, 64));
    if (fill > 0) capsule(QRectF(0, mid - track / 2, fill, track), Qt::white);
    // Starts 1 before the fill's end, so the 2 wide playhead is centred on it.
    capsule(QRectF(fill - 1, mid - head / 2, 2, head), Palette::accentColor());
}

}  // namespace lumivane
