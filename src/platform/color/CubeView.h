#pragma once

#include <memory>
#include <utility>

#include "platform/color/PackedCube.h"

namespace lumivane {

// A colour lookup of size³ entries of four floats (red, green, blue, alpha), red changing fastest:
// entry (r, g, b) at (b × size + g) × size + r holds the colour for (r, g, b) ÷ (size − 1). packed, when
// given, is the same cube in integer form (PackedCube.h); otherwise the painter packs it itself.
struct CubeView {
    CubeView() = default;
    CubeView(const float* entries, int size, std::shared_ptr<const PackedCube> packed = nullptr)
        : entries(entries), size(size), packed(std::move(packed)) {}

    const float* entries = nullptr;
    int size = 0;
    std::shared_ptr<const PackedCube> packed;
};

// A colour through a cube: interpolated between the four entries of the tetrahedron around it. rgb in
// and out, 0...1.
void applyCube(const CubeView& cube, float rgb[3]);

}  // namespace lumivane
