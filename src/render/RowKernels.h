#pragma once

#include <cstdint>
#include <vector>

namespace lumivane {

// The compositor's per-pixel work on runs of one output row, in integer arithmetic: pixels are 8-bit
// BGRA premultiplied; intermediates hold a channel in 16 bits ("wide": 0...255 levels as 0...65280, 256
// steps a level). Each kernel has a vector form for processors with AVX2 and a portable form for the
// rest (plain loops the compiler vectorises for the baseline processor); blending and drawing also have
// an AVX-512 form, sixteen pixels at a time. All give the same pixels, and KernelChoice.h picks one.
// Any thread; nothing is kept between calls.
namespace RowKernels {

// Weights of bilinear sampling: the far neighbour's share in 1/4096 steps.
inline constexpr int weightBits = 12;
inline constexpr int weightOne = 1 << weightBits;
// Two weights in one word, as blendColumns takes them: the near neighbour's in the low half.
inline constexpr std::uint32_t weightPair(int far) {
    return static_cast<std::uint32_t>(weightOne - far) | static_cast<std::uint32_t>(far) << 16;
}
// Pixels past the end of a blended row that blendColumns may read.
inline constexpr int columnSlack = 16;

// Where each output pixel of a run samples a blended row, made once for many rows: the source column left
// of its sampling point and the weights of that column and the next (weightPair). It keeps besides, for
// each eight pixels from its start, what the AVX-512 form of blendColumns reads.
class ColumnTable {
public:
    ColumnTable() = default;
    ColumnTable(std::vector<std::int32_t> columns, std::vector<std::uint32_t> weights);

    int size() const { return static_cast<int>(columns_.size()); }
    const std::int32_t* columns() const { return columns_.data(); }
    const std::uint32_t* weights() const { return weights_.data(); }

    // Eight pixels whose columns and the next lie within sixteen from the leftmost: their places in those
    // sixteen, of the column each one is nearer to ("base", low four bits) and of the other (high four
    // bits), and the weight w ≤ 2048 of the other as the factor −16w; unusable groups have leftmost = none.
    struct Group {
        static constexpr std::int32_t none = INT32_MIN;
        std::int16_t factors[8] = {};
        std::uint8_t places[8] = {};
        std::int32_t leftmost = none;
    };
    const Group* groups() const { return groups_.data(); }

private:
    std::vector<std::int32_t> columns_;
    std::vector<std::uint32_t> weights_;
    std::vector<Group> groups_;
};

// Pixels of bytes as wide pixels.
void widen(const std::uint8_t* from, std::uint16_t* into, int pixels);
// Two rows of bytes blended, the second with weight wy (0...4096), into "half-wide" pixels (a channel as
// 0...32640, 128 steps a level), ready for blendColumns.
void blendRows(const std::uint8_t* a, const std::uint8_t* b, int wy, std::uint16_t* into, int pixels);
// Output pixels [from, from + n) of a column table: pixel i between half-wide pixels columns[i] and
// columns[i] + 1 of a blended row whose first pixel is column `first`, weighted by weights[i], into wide
// pixels. The row must be readable for columnSlack pixels past the last it holds (what is there is not
// used).
void blendColumns(const std::uint16_t* row, int first, const ColumnTable& table, int from, std::uint16_t* into, int n);
// Pixels of bytes over the output, each channel s + d × (255 − s alpha) ÷ 255 rounded to the nearest;
// runs of opaque pixels are copied and clear ones skipped.
void drawBytes(const std::uint8_t* from, std::uint8_t* out, int n);
// Wide pixels, or pixels of bytes, scaled by the opacity (0...65536 for 0...1) and drawn over the output:
// each channel s·k + d·(1 − s alpha·k), rounded once.
void drawWide(const std::uint16_t* from, std::uint8_t* out, int n, std::uint32_t opacity);
void drawScaledBytes(const std::uint8_t* from, std::uint8_t* out, int n, std::uint32_t opacity);
// n copies of one pixel (its four bytes as one word).
void fill(std::uint8_t* out, int n, std::uint32_t pixel);


}  // namespace RowKernels

}  // namespace lumivane
