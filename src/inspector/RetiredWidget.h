#pragma once

class QWidget;

namespace lumivane {

// Takes a widget off screen for good: hidden first (so that a gesture under way in it ends while its
// owner can still answer), out of its parent's layout, and deleted once control returns to the event
// loop (the widget may be the one whose event is being handled). Nothing for null.
void retireWidget(QWidget* widget);

}  // namespace lumivane
