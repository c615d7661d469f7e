#pragma once

#include <string_view>
#include <utility>

namespace lumivane {

// The three grade knobs that the agent show turns, in the order they are listed everywhere.
enum class MagicGradeKey { exposure, contrast, saturation };

// The allowed (lower, upper) values of a knob: exposure -2...2, contrast -50...50, saturation -100...100.
// Callers clamp into it; applying an edit stores what it is given.
constexpr std::pair<double, double> range(MagicGradeKey key) {
    switch (key) {
        case MagicGradeKey::exposure: return {-2, 2};
        case MagicGradeKey::contrast: return {-50, 50};
        case MagicGradeKey::saturation: return {-100, 100};
    }
    return {0, 0};
}

// "Exposure", "Contrast" or "Saturation": the card of a knob's edit.
constexpr std::string_view cardName(MagicGradeKey key) {
    switch (key) {
        case MagicGradeKey::exposure: return "Exposure";
        case MagicGradeKey::contrast: return "Contrast";
        case MagicGradeKey::saturation: return "Saturation";
    }
    return {};
}

}  // namespace lumivane
