#pragma once

#include <QRectF>

namespace lumivane {

// The right half of a rectangle: from its horizontal middle to its right edge, full height. The Auto
// theme tile masks its dark miniature with it, so light shows left and dark right.
struct RightHalf {
    static QRectF of(const QRectF& rect) {
        return QRectF(rect.center().x(), rect.top(), rect.width() / 2, rect.height());
    }
};

}  // namespace lumivane
