#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace lumivane {

// Where a window with a frame of `frame` goes to sit over the middle of `over`: its top-left corner,
// moved as little as needed to keep the whole frame inside `usable` (the screen's area without its
// panels); a frame larger than `usable` keeps its top-left corner in it.
QPoint centredPlace(QSize frame, const QRect& over, const QRect& usable);

}  // namespace lumivane
