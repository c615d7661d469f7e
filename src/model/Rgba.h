#pragma once

namespace lumivane {

// A colour, each channel from 0 to 1.
struct RGBA {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    friend bool operator==(const RGBA&, const RGBA&) = default;
};

}  // namespace lumivane
