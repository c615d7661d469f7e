#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lumivane {

// A colour cube in the compositor's integer form: one 64-bit word per entry holding blue, green and red
// as 16-bit lanes 0, 1 and 2 (0...65535 for 0...1, values outside held to it; lane 3 is 0), the order of
// a pixel's channels, red changing fastest as in the float cubes it is made from (size³ entries of red,
// green, blue, alpha).
struct PackedCube {
    int size = 0;
    std::vector<std::uint64_t> entries;

    static std::shared_ptr<const PackedCube> pack(const float* rgba, int size);

    // The packed form of a cube that `owner` keeps alive, packed once and kept while the owner lives
    // (the cache holds the owner weakly and is emptied whole past 64 cubes). Any thread.
    static std::shared_ptr<const PackedCube> of(const std::shared_ptr<const void>& owner, const float* rgba, int size);
};

}  // namespace lumivane
