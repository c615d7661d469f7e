#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumivane {

// A colour cube in the compositor's integer form: one 64-bit word per entry holding blue, green and red
// as 16-bit lanes 0, 1 and 2 (0...65535 for 0...1, values outside held to it; lane 3 is 0), the order of
// a pixel's channels, red changing fastest as in the float cubes it is made from (size³ entries of red,
// green, blue, alpha).
//
// The grid's nodes stand at (node ÷ (size − 1)) on every axis, unless the cube is split: then nodes
// 0...splitNode lie evenly over 0...split and the others evenly over split...1, so that the value
// `split` (say, a mapping's reference white) is a node itself and comes out exact.
struct PackedCube {
    int size = 0;
    std::vector<std::uint64_t> entries;
    float split = 1;
    int splitNode = 0;
    // A value v (0...1) on the grid in 1/256 steps of a node: v × lowScale below split, else
    // highBase + (v − split) × highScale.
    float lowScale = 0, highScale = 0, highBase = 0;

    // The eight entries around each node, side by side in one cache line, at the node's index: the node
    // itself, then +red, +green, +red+green, +blue, +red+blue, +green+blue and +red+green+blue (red 1,
    // green 2, blue 4 in the corner's number), each moved up one lane (0, blue, green, red), so that its
    // first lane can carry the corner's number where the kernel weights it. Made only where the kernels that read it run (AVX2 and
    // AVX-512) and for cubes they take the short way through (evenPowerOfTwo, with a gridFactor); empty otherwise.
    struct alignas(64) Cell {
        std::uint64_t corner[8];
    };
    std::vector<Cell> cells;
    // Made with the cells: an opaque wide channel w (0...65280) lies at ((w × gridFactor) >> 16) >>
    // gridShift on the grid (1/256 steps of a node), exactly as v × lowScale for v = w ÷ 65280 in floats.
    std::uint16_t gridFactor = 0;
    int gridShift = 0;

    // The grid is not split and its side is a power of two of 4 or more: a node's index is found by shifting.
    bool evenPowerOfTwo() const {
        return split >= 1 && size >= 4 && (size & (size - 1)) == 0 && lowScale == static_cast<float>((size - 1) * 256);
    }

    // The value node j stands for, on each axis.
    double nodeValue(int j) const;

    // A cube of `size` nodes a side, split at `split` (1: not split); rgba is filled for it afterwards
    // by pack().
    static PackedCube grid(int size, float split = 1);
    // The float cube's entries packed into the grid's form.
    static std::shared_ptr<const PackedCube> pack(const float* rgba, PackedCube grid);
    static std::shared_ptr<const PackedCube> pack(const float* rgba, int size) { return pack(rgba, grid(size)); }

    // The packed form of a cube that `owner` keeps alive, packed once and kept while the owner lives
    // (the cache holds the owner weakly and is emptied whole before a store past 64 cubes or past
    // cacheBytes with the new one; a cube larger than that is not kept). Any thread.
    static std::shared_ptr<const PackedCube> of(const std::shared_ptr<const void>& owner, const float* rgba, int size);
    // The bytes of the packed cubes the cache keeps for owners still alive.
    static std::size_t cachedBytes();
    static constexpr std::size_t cacheBytes = std::size_t{64} << 20;
};

}  // namespace lumivane
