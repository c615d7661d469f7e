/*
 * Turns a float colour cube into integer words for the pixel kernels and keeps the results for
 * reuse. grid() fixes where the nodes stand, then pack() fills the entries and, where the
 * processor has AVX2, the eight-corner cells, which need a grid factor found by trial. of() puts a
 * process-wide cache in front of pack(); one mutex guards it but is not held while a cube is
 * packed.
 */
#include "platform/color/PackedCube.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/color/KernelChoice.h"

namespace lumivane {

namespace {

std::uint64_t level(float v) {
    if (!(v > 0)) return 0;  // NaN too
    return static_cast<std::uint64_t>(std::lround(std::min(v, 1.0f) * 65535));
}

// The address finds the entry; the weak pointer tells whether it still means the same owner, as a
// new object may get a dead one's address.
struct Cached {
    std::weak_ptr<const void> owner;
    const void* address = nullptr;
    std::shared_ptr<const PackedCube> packed;
};

constexpr std::size_t cacheLimit = 64;

std::size_t bytesOf(const PackedCube& cube) {
    return cube.entries.size() * sizeof(std::uint64_t) + cube.cells.size() * sizeof(PackedCube::Cell);
}

std::mutex& cacheLock() {
    // Never freed: frames may still be composed on worker threads while the process exits.
    static std::mutex& lock = *new std::mutex;
    return lock;
}

std::vector<Cached>& cached() {
    static std::vector<Cached>& cache = *new std::vector<Cached>;
    return cache;
}

// A 16-bit factor and a shift that put every opaque wide channel on the grid as the float arithmetic does
// (tried on all of them), or false when none does.
bool findGridFactor(PackedCube& cube) {
    constexpr float inverse = 1.0f / (255 * 256);
    const double exact = static_cast<double>(cube.lowScale) / (255 * 256);
    // Each shift doubles the factor and so its precision, until it outgrows 16 bits. For a side of
    // 64, lowScale is 16128 and the ideals are about 16191.2, 32382.5 and 64765.0; the next is too
    // large, so at most shifts 0 to 2 are tried.
    for (int shift = 0; shift < 16; ++shift) {
        const double ideal = exact * static_cast<double>(1u << (16 + shift));
        if (ideal >= 65535) break;
        for (const std::uint32_t factor : {static_cast<std::uint32_t>(std::ceil(ideal)), static_cast<std::uint32_t>(std::ceil(ideal)) + 1}) {
            bool same = factor <= 65535;
            // The product fits 32 bits: 65280 × 65535 is just under 2³².
            for (std::uint32_t w = 0; same && w <= 255 * 256; ++w)
                same = static_cast<std::int32_t>((w * factor) >> 16 >> shift) ==
                       static_cast<std::int32_t>(static_cast<float>(w) * inverse * cube.lowScale);
            if (same) {
                cube.gridFactor = static_cast<std::uint16_t>(factor);
                cube.gridShift = shift;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

PackedCube PackedCube::grid(int size, float split) {
    PackedCube cube;
    cube.size = size;
    const int last = size - 1;
    if (split > 0 && split < 1 && size > 3) {
        cube.split = split;
        // At least one step stays on each side of the split, so neither scale is 0. With size 33
        // and split 0.58, 18.56 rounds to node 19, lowScale is about 8386 and highScale about
        // 7924.
        cube.splitNode = std::clamp(static_cast<int>(std::lround(split * last)), 1, last - 1);
        cube.lowScale = static_cast<float>(cube.splitNode * 256.0 / split);
        cube.highScale = static_cast<float>((last - cube.splitNode) * 256.0 / (1.0 - split));
    } else {
        // highScale stays 0, so a value of 1 lands on highBase, the last node.
        cube.split = 1;
        cube.splitNode = last;
        cube.lowScale = static_cast<float>(last * 256);
    }
    cube.highBase = static_cast<float>(cube.splitNode * 256);
    return cube;
}

double PackedCube::nodeValue(int j) const {
    if (j <= splitNode) return splitNode > 0 ? static_cast<double>(split) * j / splitNode : 0;
    return split + (1.0 - split) * (j - splitNode) / (size - 1 - splitNode);
}

std::shared_ptr<const PackedCube> PackedCube::pack(const float* rgba, PackedCube grid) {
    auto cube = std::make_shared<PackedCube>(std::move(grid));
    const int size = cube->size;
    const std::size_t count = static_cast<std::size_t>(size) * size * size;
    cube->entries.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float* e = rgba + i * 4;
        cube->entries[i] = level(e[2]) | level(e[1]) << 16 | level(e[0]) << 32;
    }
    // best() rather than current(): the cells are made even if the kernels are limited at the
    // time. findGridFactor() comes last, being the costly test.
    if (KernelChoice::best() >= KernelChoice::Form::avx2 && cube->evenPowerOfTwo() && findGridFactor(*cube)) {
        cube->cells.resize(count);
        const int last = size - 1;
        std::size_t i = 0;
        for (int b = 0; b < size; ++b)
            for (int g = 0; g < size; ++g)
                for (int r = 0; r < size; ++r, ++i)
                    for (int k = 0; k < 8; ++k) {
                        // Nodes on the far faces have no neighbour there and are never a cell's origin.
                        const int cr = std::min(r + (k & 1), last), cg = std::min(g + (k >> 1 & 1), last),
                                  cb = std::min(b + (k >> 2 & 1), last);
                        cube->cells[i].corner[k] = cube->entries[(static_cast<std::size_t>(cb) * size + cg) * size + cr] << 16;
                    }
    }
    return cube;
}

std::shared_ptr<const PackedCube> PackedCube::of(const std::shared_ptr<const void>& owner, const float* rgba, int size) {
    std::vector<Cached>& cache = cached();
    {
        std::lock_guard hold(cacheLock());
        // rgba is not compared, so an owner must stand for one set of values per size.
        for (const Cached& c : cache)
            if (c.address == owner.get() && !c.owner.expired() && c.packed->size == size) return c.packed;
    }
    auto packed = pack(rgba, size);
    std::lock_guard hold(cacheLock());
    std::erase_if(cache, [](const Cached& c) { return c.owner.expired(); });
    std::size_t bytes = bytesOf(*packed);
    for (const Cached& c : cache) bytes += bytesOf(*c.packed);
    // Callers hold their own shared pointers, so clearing takes no cube from them. With cells, a
    // 64-sided cube takes 2 + 16 MiB: three fit, a fourth empties the cache first.
    if (cache.size() >= cacheLimit || bytes > cacheBytes) cache.clear();
    if (bytesOf(*packed) <= cacheBytes) cache.push_back({owner, owner.get(), packed});
    return packed;
}

std::size_t PackedCube::cachedBytes() {
    std::lock_guard hold(cacheLock());
    std::size_t bytes = 0;
    for (const Cached& c : cached())
        if (!c.owner.expired()) bytes += bytesOf(*c.packed);
    return bytes;
}

}  // namespace lumivane
