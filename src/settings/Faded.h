#pragma once

#include <functional>

class QPainter;
class QWidget;

namespace lumivane {

// Paints `draw` onto `widget`'s painter at `opacity` as one layer, the way a disabled control fades:
// parts drawn over one another do not show through each other. At full opacity it draws directly.
void paintFaded(QPainter& painter, const QWidget& widget, double opacity, const std::function<void(QPainter&)>& draw);

}  // namespace lumivane
