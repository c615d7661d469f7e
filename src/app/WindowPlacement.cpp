/*
 * Centres a frame over a rectangle, then fits it into the usable area unless that area is empty.
 */
#include "app/WindowPlacement.h"

#include "app/ScreenFit.h"

namespace lumivane {

QPoint centredPlace(QSize frame, const QRect& over, const QRect& usable) {
    QRect placed(QPoint(), frame);
    placed.moveCenter(over.center());
    return usable.isEmpty() ? placed.topLeft() : screen_fit::fittedInto(placed, usable).topLeft();
}

}  // namespace lumivane
