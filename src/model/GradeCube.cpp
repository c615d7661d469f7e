/*
 * Bakes a look and a grade's own corrections into a colour table. findLook resolves the look
 * first; bakeGradeCube then mixes it into each grid colour and passes the result through a
 * GradeRecipe made from the grade's numbers. The look therefore acts before the corrections.
 */
#include "model/GradeCube.h"

#include <numbers>

namespace lumivane {

GradeLook findLook(const ColorGrade& grade, LUTSource& luts) {
    if (!grade.look)
        return {};
    // A built-in name wins over a LUT of the same name.
    if (const GradeRecipe* recipe = GradeRecipe::forLook(*grade.look))
        return {recipe, nullptr};
    return {nullptr, luts.cached(*grade.look)};
}

// The channels sit a third of a turn apart, so the three offsets add up to 0. A point at angle 0
// and distance 0.5 gives red +0.11, green and blue −0.055.
RGB wheelOffset(const WheelPoint& point) {
    const double m = std::sqrt(point.x * point.x + point.y * point.y);
    const double amount = m < 1 ? 0.22 * m : 0.22;
    if (!(amount > 0))
        return {0, 0, 0};
    const double a = std::atan2(point.y, point.x);
    constexpr double third = 2 * std::numbers::pi / 3;
    return {amount * std::cos(a), amount * std::cos(a - third), amount * std::cos(a + third)};
}

GradeCube bakeGradeCube(const ColorGrade& grade, const GradeLook& look, const ParallelFor& parallelFor) {
    const double intensity = clamp01(grade.lookIntensity);
    // The grade's own corrections are the recipe transform with its numbers and its wheels as the tone
    // offsets (no lift, no fade), clamped afterwards.
    const GradeRecipe own{.exposure = grade.exposure,
                          .contrast = grade.contrast,
                          .saturation = grade.saturation,
                          .temperature = grade.temperature,
                          .tint = grade.tint,
                          .shadows = wheelOffset(grade.shadows),
                          .midtones = wheelOffset(grade.midtones),
                          .highlights = wheelOffset(grade.highlights)};

    GradeCube cube;
    constexpr int n = GradeCube::size;
    parallelFor(n, [&](int b) {
        // Each call writes its own blue plane and nothing else shared, so calls may run at once.
        // Red must stay the innermost loop, because out just advances.
        float* out = &cube.rgba[GradeCube::entryIndex(0, 0, b) * 4];
        for (int g = 0; g < n; ++g) {
            for (int r = 0; r < n; ++r) {
                RGB c = {r / double(n - 1), g / double(n - 1), b / double(n - 1)};
                if (intensity > 0) {
                    const RGB looked = look.recipe ? look.recipe->apply(c) : look.lut ? look.lut->sample(c) : c;
                    for (int i = 0; i < 3; ++i)
                        c[i] += (looked[i] - c[i]) * intensity;
                }
                c = clamp01(own.apply(c));
                *out++ = static_cast<float>(c[0]);
                *out++ = static_cast<float>(c[1]);
                *out++ = static_cast<float>(c[2]);
                *out++ = 1;
            }
        }
    });
    return cube;
}

}  // namespace lumivane
