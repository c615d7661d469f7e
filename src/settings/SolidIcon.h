#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace lumivane {

// The solid-colour clip's symbol: a rounded frame with a filled rounded block inside it.
struct SolidIcon {
    double lineWidth = 1.3;

    // Draws into `rect` in `color`: the frame stroked `lineWidth` wide (corner radius 2.2), and the
    // frame inset by lineWidth + 1.1 filled (corner radius 1).
    void paint(QPainter& painter, const QRectF& rect, const QColor& color) const;

    // The frame's rectangle in `rect`, the stroke kept inside it; TextFrameIcon shares it.
    QRectF frame(const QRectF& rect) const;
};

}  // namespace lumivane
