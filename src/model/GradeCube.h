#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "model/ColorGrade.h"
#include "model/ColorMath.h"
#include "model/CubeLUT.h"
#include "model/GradeRecipe.h"
#include "model/LUTSource.h"
#include "model/ParallelFor.h"

namespace lumivane {

// A whole colour grade baked into one colour lookup of 32 entries a side, as the frame compositor
// applies it: 32,768 entries of four 32-bit floats (red, green, blue, alpha = 1) in native byte order,
// 524,288 bytes. Entry (r, g, b) lies at (b × 32 + g) × 32 + r, red changing fastest, and holds the
// graded colour of (r / 31, g / 31, b / 31). This layout is what the compositor reads; keep it.
struct GradeCube {
    static constexpr int size = 32;
    static constexpr std::size_t entryCount = std::size_t{size} * size * size;
    static constexpr std::size_t byteCount = entryCount * 4 * sizeof(float);

    static constexpr std::size_t entryIndex(int r, int g, int b) {
        return (static_cast<std::size_t>(b) * size + static_cast<std::size_t>(g)) * size + static_cast<std::size_t>(r);
    }

    std::vector<float> rgba = std::vector<float>(entryCount * 4);

    const void* bytes() const { return rgba.data(); }
    RGB colourAt(int r, int g, int b) const {
        const float* entry = &rgba[entryIndex(r, g, b) * 4];
        return {entry[0], entry[1], entry[2]};
    }
};

// What a grade's look resolves to: a built-in recipe, else a LUT read from the file the look names,
// else nothing (a look that is not found does nothing; the rest of the grade still applies).
struct GradeLook {
    const GradeRecipe* recipe = nullptr;
    std::shared_ptr<const CubeLUT> lut;
};

GradeLook findLook(const ColorGrade& grade, LUTSource& luts);

// The colour push of a colour-wheel point: 0.22 × its distance from the centre (at most 0.22) toward
// the point's hue, and away from the opposite hue.
RGB wheelOffset(const WheelPoint& point);

// Bakes the grade: for each entry, the look mixed in at lookIntensity (clamped to 0...1; unclamped mix),
// then exposure, temperature, tint, the wheels by tone, contrast and saturation, clamped to 0...1.
// The 32 blue planes go to parallelFor as 32 calls. Caching and the "grade changes nothing" shortcut are
// the caller's (see platform/color/GradeCubeCache.h).
GradeCube bakeGradeCube(const ColorGrade& grade, const GradeLook& look, const ParallelFor& parallelFor = runSerially);

}  // namespace lumivane
