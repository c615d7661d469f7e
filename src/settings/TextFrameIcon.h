#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace lumivane {

// The text clip's symbol: the solid icon's rounded frame with a letter T in it.
struct TextFrameIcon {
    double lineWidth = 1.3;

    // Draws into `rect` in `color`: the frame, then the T's bar from (5, 4) to (12, 4) and stem from
    // (8.5, 4) to (8.5, 9.5), in units of width / 17 across and height / 13 down.
    void paint(QPainter& painter, const QRectF& rect, const QColor& color) const;
};

}  // namespace lumivane
