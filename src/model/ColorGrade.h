#pragma once

#include <optional>
#include <string>

namespace lumivane {

// A point on a colour wheel of radius 1: angle = hue of the push, distance = its strength.
struct WheelPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const WheelPoint&, const WheelPoint&) = default;
};

// A clip's colour grade. The default value is the neutral grade.
struct ColorGrade {
    std::optional<std::string> look{};  // a built-in look's name or the path of a .cube file
    double lookIntensity = 1;         // used clamped to 0...1
    double exposure = 0;              // stops
    double contrast = 0;
    double saturation = 0;
    double temperature = 0;           // -50...50, negative is cooler
    double tint = 0;                  // -50...50, positive is toward magenta
    WheelPoint shadows{};
    WheelPoint midtones{};
    WheelPoint highlights{};

    // True when the grade changes nothing: no look (its intensity then does not matter) and every other
    // number 0. A grade with a look, even one that is not found, is never an identity.
    bool isIdentity() const {
        if (look)
            return false;
        ColorGrade asNeutral = *this;
        asNeutral.lookIntensity = 1;
        return asNeutral == ColorGrade{};
    }

    friend bool operator==(const ColorGrade&, const ColorGrade&) = default;
};

}  // namespace lumivane
