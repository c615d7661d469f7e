#pragma once

#include <span>
#include <string_view>

#include "model/ColorMath.h"

namespace lumivane {

// The definition of a built-in look: either a set of numbers for the recipe transform, or a hand-built
// colour function that replaces them.
struct GradeRecipe {
    double exposure = 0;     // stops
    double contrast = 0;     // factor 1 + 0.6 × contrast / 50 around 0.5
    double saturation = 0;   // factor 1 + saturation / 100 around the luma
    double temperature = 0;  // red gains 0.12 × temperature / 50, blue loses the same
    double tint = 0;         // green loses 0.1 × tint / 50
    RGB shadows{};           // added in proportion to the dark-tone weight 1 − L
    RGB midtones{};          // ... the mid-tone weight 4L(1 − L)
    RGB highlights{};        // ... the bright-tone weight L
    RGB lift{};              // added to every tone
    double fade = 0;         // mix toward white
    RGB (*custom)(const RGB&) = nullptr;

    // The recipe of the look with exactly this name (case and spaces count), or null. Finds "Faded" too,
    // which is not offered in builtInLooks().
    static const GradeRecipe* forLook(std::string_view name);

    // The look applied to one colour: custom when set, otherwise the recipe transform (exposure,
    // temperature and tint; tone offsets by luma; contrast; fade; saturation), not clamped.
    RGB apply(const RGB& colour) const;
};

struct BuiltInLook {
    std::string_view name;
    GradeRecipe recipe;
};

// The eight looks offered to people and agents, in menu order. Immutable; safe to read from any thread.
std::span<const BuiltInLook> builtInLooks();

}  // namespace lumivane
