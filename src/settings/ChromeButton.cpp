#include "settings/ChromeButton.h"

#include <QFocusEvent>

#include <utility>

#include "settings/HoverFade.h"
#include "settings/KeyboardFocus.h"

namespace lumivane {

ChromeButton::ChromeButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), hover_(new HoverFade(this)) {
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

bool ChromeButton::hovering() const { return hover_->hovering(); }

QColor ChromeButton::hoverBlend(const QColor& resting, const QColor& hovered) const {
    return hover_->blend(resting, hovered);
}

void ChromeButton::setHovering(bool hovering) {
    if (hovering == hover_->hovering()) return;
    hover_->setHovering(hovering);
    update();
}

void ChromeButton::enterEvent(QEnterEvent* event) {
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void ChromeButton::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void ChromeButton::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = isKeyboardFocus(event->reason());
    update();
    QAbstractButton::focusInEvent(event);
}

void ChromeButton::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    update();
    QAbstractButton::focusOutEvent(event);
}

}  // namespace lumivane
