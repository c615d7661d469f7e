#include "app/WindowPlacement.h"

#include <algorithm>

namespace lumivane {

QPoint centredPlace(QSize frame, const QRect& over, const QRect& usable) {
    QRect placed(QPoint(), frame);
    placed.moveCenter(over.center());
    if (usable.isEmpty()) return placed.topLeft();
    const auto within = [](int start, int length, int low, int span) {
        return std::max(low, std::min(start, low + span - length));
    };
    return {within(placed.left(), frame.width(), usable.left(), usable.width()),
            within(placed.top(), frame.height(), usable.top(), usable.height())};
}

}  // namespace lumivane
