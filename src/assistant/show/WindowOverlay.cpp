/*
 * Hands each repaint of a window-sized, click-through child widget to the callback given at
 * construction, with the painter already clipped.
 */
#include "assistant/show/WindowOverlay.h"

#include <QPainter>
#include <QPaintEvent>

#include <utility>

namespace lumivane {

WindowOverlay::WindowOverlay(QWidget* window, std::function<void(QPainter&)> paint)
    : QWidget(window), paint_(std::move(paint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // Read once; a later resize of the window doesn't reach the overlay by itself.
    setGeometry(window->rect());
    // A child added to an already visible window stays hidden until shown.
    QWidget::show();
    raise();
}

void WindowOverlay::paintEvent(QPaintEvent* event) {
    // Calling an empty std::function would throw.
    if (!paint_) return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter);
}

}  // namespace lumivane
