/*
 * Converts between RGB and HSV by the largest channel and the spread of the three.
 */
#include "model/ColorMath.h"

#include <algorithm>

namespace lumivane {

HSV rgbToHSV(const RGB& c) {
    const auto [r, g, b] = c;
    const double largest = std::max({r, g, b});
    const double delta = largest - std::min({r, g, b});
    double hue = 0;
    if (delta > 1e-6) {
        if (r >= g && r >= b)
            hue = std::fmod((g - b) / delta, 6.0) * 60;
        else if (g >= b)
            hue = ((b - r) / delta + 2) * 60;
        else
            hue = ((r - g) / delta + 4) * 60;
        // Red largest with more blue than green goes negative: (1, 0, 0.5) gives -30, stored as
        // 330.
        if (hue < 0)
            hue += 360;
    }
    // Black has no largest channel to divide by, so its saturation is 0.
    return {hue, largest > 0 ? delta / largest : 0, largest};
}

RGB hsvToRGB(const HSV& c) {
    const double chroma = c.value * c.saturation;
    // The middle channel rises and falls within each pair of sectors: at hue 90 it is half the
    // chroma.
    const double x = chroma * (1 - std::fabs(std::fmod(c.hue / 60, 2.0) - 1));
    const double m = c.value - chroma;
    RGB out;
    if (c.hue < 60)
        out = {chroma, x, 0};
    else if (c.hue < 120)
        out = {x, chroma, 0};
    else if (c.hue < 180)
        out = {0, chroma, x};
    else if (c.hue < 240)
        out = {0, x, chroma};
    else if (c.hue < 300)
        out = {x, 0, chroma};
    else
        out = {chroma, 0, x};
    return {out[0] + m, out[1] + m, out[2] + m};
}

}  // namespace lumivane
