#pragma once

#include <QPainterPath>
#include <QRectF>

namespace lumivane {

// The picture on the zoom move editor's ease buttons: an open outline from the bottom-left corner to the
// top-right corner, an S-curve for a smooth move (a cubic with the controls (midX + 0.15 w, bottom) and
// (midX − 0.15 w, top)) or a straight line for a linear one.
struct EaseGlyph {
    bool smooth = true;

    QPainterPath path(const QRectF& rect) const;
};

}  // namespace lumivane
