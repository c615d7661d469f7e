/*
 * Parses the bytes as a cube table, aborts when a parsed table has a size out of range or not
 * three values per grid point, then samples it.
 */
#include "FuzzTargets.h"
#include "model/CubeLUT.h"

namespace lumivane::fuzz {

void cubeReader(std::string_view bytes) {
    auto read = CubeLUT::parse(bytes);
    if (!read) return;
    const auto size = static_cast<std::size_t>(read->size());
    require(read->size() >= CubeLUT::minSize && read->size() <= CubeLUT::maxSize &&
                read->values().size() == 3 * size * size * size,
            "cube reader", "a table it reads is whole");
    // Inputs leave 0 to 1 too: v = 2 samples (2, -1, 4).
    for (double v : {-1.0, 0.0, 0.25, 0.5, 0.999, 1.0, 2.0}) (void)read->sample(RGB{v, 1 - v, v * v});
}

}  // namespace lumivane::fuzz
