#include "render/PackedCube.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace lumivane {

namespace {

std::uint64_t level(float v) {
    if (!(v > 0)) return 0;  // NaN too
    return static_cast<std::uint64_t>(std::lround(std::min(v, 1.0f) * 65535));
}

struct Cached {
    std::weak_ptr<const void> owner;
    const void* address = nullptr;
    std::shared_ptr<const PackedCube> packed;
};

constexpr std::size_t cacheLimit = 64;

}  // namespace

std::shared_ptr<const PackedCube> PackedCube::pack(const float* rgba, int size) {
    auto cube = std::make_shared<PackedCube>();
    cube->size = size;
    const std::size_t count = static_cast<std::size_t>(size) * size * size;
    cube->entries.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float* e = rgba + i * 4;
        cube->entries[i] = level(e[2]) | level(e[1]) << 16 | level(e[0]) << 32;
    }
    return cube;
}

std::shared_ptr<const PackedCube> PackedCube::of(const std::shared_ptr<const void>& owner, const float* rgba, int size) {
    static std::mutex lock;
    static std::vector<Cached> cache;
    {
        std::lock_guard hold(lock);
        for (const Cached& c : cache)
            if (c.address == owner.get() && !c.owner.expired() && c.packed->size == size) return c.packed;
    }
    auto packed = pack(rgba, size);
    std::lock_guard hold(lock);
    std::erase_if(cache, [](const Cached& c) { return c.owner.expired(); });
    if (cache.size() >= cacheLimit) cache.clear();
    cache.push_back({owner, owner.get(), packed});
    return packed;
}

}  // namespace lumivane
