/*
 * Keeps the table of built-in looks and computes the recipe transform for one colour. The steps in
 * apply depend on their order: tone weights come from the luma after exposure and tint, and
 * saturation uses a luma measured again at the end.
 */
#include "model/GradeRecipe.h"

#include <array>

#include "model/LookFunctions.h"

namespace lumivane {

namespace {

// Every look that forLook finds; the first eight are the ones offered.
constexpr std::array<BuiltInLook, 9> kLooks{{
    {"Warm film", {.contrast = 8, .saturation = -8, .temperature = 18, .lift = {0.02, 0, -0.02}, .fade = 0.03}},
    {"Golden hour", {.custom = goldenHourPixelFunction}},
    {"Film print", {.custom = filmPrintPixelFunction}},
    {"Teal and orange",
     {.contrast = 12, .saturation = 10, .shadows = {-0.05, 0.01, 0.05}, .highlights = {0.06, 0.01, -0.05}}},
    {"Pastel", {.custom = pastelPixelFunction}},
    {"Bleach bypass", {.custom = bleachBypassPixelFunction}},
    {"Mono", {.contrast = 14, .saturation = -100}},
    {"Cool night", {.exposure = -0.25, .contrast = 6, .saturation = -15, .temperature = -22}},
    {"Faded", {.contrast = -18, .saturation = -20, .fade = 0.07}},
}};

}  // namespace

// The pointer leads into a constant table, so it stays valid for the whole run.
const GradeRecipe* GradeRecipe::forLook(std::string_view name) {
    for (const auto& look : kLooks)
        if (look.name == name)
            return &look.recipe;
    return nullptr;
}

// Leaves out the ninth entry; a new offered look must stand before it, and this count must grow.
std::span<const BuiltInLook> builtInLooks() { return std::span(kLooks).first(8); }

RGB GradeRecipe::apply(const RGB& colour) const {
    if (custom)
        return custom(colour);
    const double e = std::exp2(exposure);
    const double t = 0.12 * temperature / 50;
    const double n = 0.1 * tint / 50;
    RGB c = {colour[0] * e + t, colour[1] * e - n, colour[2] * e - t};

    const double l = clamp01(luma(c));
    // The weights at luma 0.5 are 0.5, 1 and 0.5; at 0 only the shadows count.
    const double dark = 1 - l;
    const double mid = 4 * l * (1 - l);
    const double k = 1 + 0.6 * contrast / 50;
    for (int i = 0; i < 3; ++i) {
        c[i] += shadows[i] * dark + midtones[i] * mid + highlights[i] * l + lift[i];
        // Contrast 50 gives k = 1.6, which takes 0.7 to 0.82.
        c[i] = (c[i] - 0.5) * k + 0.5;
        if (fade != 0)
            c[i] = c[i] * (1 - fade) + fade;
    }

    // Saturation −100 makes s 0, so all channels become this luma.
    const double l2 = luma(c);
    const double s = 1 + saturation / 100;
    for (double& v : c)
        v = l2 + (v - l2) * s;
    return c;
}

}  // namespace lumivane
