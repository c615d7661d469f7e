#include "render/PictureOrientation.h"

#include <cmath>
#include <cstring>

namespace lumivane {

std::pair<int, int> orientedSize(int storedWidth, int storedHeight, ImageOrientation orientation) {
    if (orientation == ImageOrientation::right || orientation == ImageOrientation::left)
        return {storedHeight, storedWidth};
    return {storedWidth, storedHeight};
}

PixelMap uprightToStored(int storedWidth, int storedHeight, ImageOrientation orientation) {
    const double w = storedWidth, h = storedHeight;
    switch (orientation) {
        case ImageOrientation::up: return {1, 0, 0, 0, 1, 0};
        case ImageOrientation::down: return {-1, 0, w, 0, -1, h};
        case ImageOrientation::right: return {0, 1, 0, -1, 0, h};
        case ImageOrientation::left: return {0, -1, w, 1, 0, 0};
    }
    return {};
}

void drawUpright(const av::VideoFrame& picture, ImageOrientation orientation, std::uint8_t* into, int bytesPerLine) {
    const auto [width, height] = orientedSize(picture.width, picture.height, orientation);
    const std::uint8_t* source = picture.pixels->data();
    if (orientation == ImageOrientation::up) {
        for (int y = 0; y < height; ++y)
            std::memcpy(into + static_cast<std::ptrdiff_t>(y) * bytesPerLine,
                        source + static_cast<std::ptrdiff_t>(y) * picture.bytesPerLine, static_cast<std::size_t>(width) * 4);
        return;
    }
    const PixelMap m = uprightToStored(picture.width, picture.height, orientation);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = into + static_cast<std::ptrdiff_t>(y) * bytesPerLine;
        for (int x = 0; x < width; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const int sx = static_cast<int>(std::floor(m.ux * cx + m.uy * cy + m.u0));
            const int sy = static_cast<int>(std::floor(m.vx * cx + m.vy * cy + m.v0));
            std::memcpy(out + x * 4, source + static_cast<std::ptrdiff_t>(sy) * picture.bytesPerLine + sx * 4, 4);
        }
    }
}

}  // namespace lumivane
