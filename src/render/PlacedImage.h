#pragma once

#include <QImage>

namespace lumivane {

// A premultiplied picture placed on a canvas: (x, y) is its top-left corner in canvas pixels,
// y measured from the top.
struct PlacedImage {
    QImage image;  // Format_ARGB32_Premultiplied
    int x = 0;
    int y = 0;
};

}  // namespace lumivane
