/*
 * Finds the grade's LUT on every request, before searching the cache, because a stored cube is
 * reused only if it was baked with that same LUT object.
 */
#include "platform/color/GradeCubeCache.h"

#include "platform/color/CubeLUTFiles.h"
#include "platform/dispatch/ConcurrentFor.h"

namespace lumivane {

GradeCubeCache& GradeCubeCache::shared() {
    static GradeCubeCache cache(CubeLUTFiles::shared(), runConcurrently);
    return cache;
}

GradeCubeCache::GradeCubeCache(LUTSource& luts, ParallelFor parallelFor)
    : luts_(luts), parallelFor_(std::move(parallelFor)) {}

std::shared_ptr<const GradeCube> GradeCubeCache::cubeData(const std::optional<ColorGrade>& grade) {
    if (!grade || grade->isIdentity())
        return nullptr;
    GradeLook look = findLook(*grade, luts_);
    {
        std::lock_guard lock(mutex_);
        if (auto found = cubes_.find(*grade); found != cubes_.end() && found->second.lut == look.lut)
            return found->second.cube;
    }
    auto cube = std::make_shared<const GradeCube>(bakeGradeCube(*grade, look, parallelFor_));
    std::lock_guard lock(mutex_);
    // Tested before the insert, so the map can reach 201 entries; cubes already handed out outlive
    // the clearing through their shared pointers.
    if (cubes_.size() > maxEntries)
        cubes_.clear();
    // Replaces a cube baked with another LUT, which a plain insert would leave in place.
    cubes_.insert_or_assign(*grade, Entry{cube, std::move(look.lut)});
    return cube;
}

}  // namespace lumivane
