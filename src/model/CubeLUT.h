#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "model/ColorMath.h"
#include "model/Result.h"

namespace lumivane {

// A 3D colour lookup table read from ".cube" text. Never changed after it is made; it may be shared
// (as std::shared_ptr<const CubeLUT>) and sampled from any thread.
class CubeLUT {
public:
    static constexpr int minSize = 2;
    static constexpr int maxSize = 256;
    // The largest file worth reading: room for the largest table with up to 64 bytes a line, enough for
    // three 32-bit floats written out in full with any line ending.
    static constexpr std::size_t maxFileBytes = std::size_t{64} * maxSize * maxSize * maxSize;

    // Reads the text of a .cube file. Understood lines: "LUT_3D_SIZE n" (the last one counts) and
    // lines of exactly three numbers separated by spaces; everything else (titles, domains, comments
    // after "#", tab-separated numbers) is passed over. The table is valid when 2 ≤ n ≤ 256 and there
    // are exactly n³ colours. Fails with a badInput error for text that is not UTF-8 or not such a table.
    static Result<CubeLUT> parse(std::string_view text);

    int size() const { return size_; }
    // size³ × (red, green, blue), red index changing fastest, then green, then blue; kept as read, so
    // values may lie outside 0...1.
    const std::vector<float>& values() const { return values_; }

    // The table's colour at an input colour (each channel clamped to 0...1), interpolated trilinearly;
    // the result is not clamped.
    RGB sample(const RGB& colour) const;

private:
    CubeLUT(int size, std::vector<float> values) : size_(size), values_(std::move(values)) {}

    int size_;
    std::vector<float> values_;
};

}  // namespace lumivane
