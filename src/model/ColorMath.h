#pragma once

#include <array>
#include <cmath>

namespace lumivane {

// A colour as red, green and blue in Double; 0...1 is the visible range, values outside it are kept
// until a step clamps them.
using RGB = std::array<double, 3>;

// Hue in degrees (0...360), saturation and value (0...1).
struct HSV {
    double hue = 0;
    double saturation = 0;
    double value = 0;
};

// Rec. 709 luma.
inline double luma(const RGB& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

// x limited to 0...1; 0 for a value that is not a number.
inline double clamp01(double x) {
    if (std::isnan(x))
        return 0;
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

inline RGB clamp01(const RGB& c) { return {clamp01(c[0]), clamp01(c[1]), clamp01(c[2])}; }

// Hue is 0 for a grey (spread of the channels at most 1e-6); ties for the largest channel go to red,
// then green.
HSV rgbToHSV(const RGB& c);

// The six-sector conversion; a hue of 360 or more falls in the last sector.
RGB hsvToRGB(const HSV& c);

}  // namespace lumivane
