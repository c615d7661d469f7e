/*
 * Turns mouse events into hover zones and drags for a bar with a thumb. A press opens the drag,
 * moves feed it distances, and the release drops it; subclasses supply the geometry through
 * virtual calls.
 */
#include "timeline/ThumbBar.h"

#include <QMouseEvent>

#include "settings/ThemeStore.h"

namespace lumivane {

ThumbBar::ThumbBar(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&ThemeStore::shared(), &ThemeStore::redrawNeeded, this, qOverload<>(&QWidget::update));
}

void ThumbBar::setHot(std::optional<BarZone> hot) {
    if (hot == hot_) return;
    hot_ = hot;
    update();
}

void ThumbBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    press_ = along(event->position());
    drag_ = begin(press_);
    // The part taken stays lit for the whole drag, even when the pointer slides off it.
    hot_ = drag_->part;
    update();
    dragTo(0);
}

void ThumbBar::mouseMoveEvent(QMouseEvent* event) {
    if (drag_) {
        if (event->buttons() & Qt::LeftButton) dragTo(along(event->position()) - press_);
        return;
    }
    setHot(zoneAt(along(event->position())));
}

void ThumbBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !drag_) return;
    drag_.reset();
    // Nothing is lit after a release until the next move finds the zone again.
    hot_.reset();
    update();
}

void ThumbBar::leaveEvent(QEvent*) {
    if (!drag_) setHot(std::nullopt);
}

}  // namespace lumivane
