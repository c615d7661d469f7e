#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "model/ColorGrade.h"
#include "model/GradeCube.h"
#include "model/Hashing.h"
#include "model/LUTSource.h"
#include "model/ParallelFor.h"

namespace lumivane {

// Baked grade cubes, kept per grade (compared and hashed as values) so that a grade is baked once and a
// grade that changes nothing costs nothing. The cache is bounded by emptying it entirely when it holds
// more than maxEntries grades and a new one is to be stored.
//
// A cube baked while the LUT file its look names could not be read is kept with that absence noted; it is
// baked again once the file reads (the LUT source decides, cheaply, when to try the file again).
//
// Thread contract: cubeData may be called from any thread, concurrently. The lock covers only finding and
// storing; bakes run outside it, so two threads asking for the same new grade may both bake it. The cubes
// handed out never change.
class GradeCubeCache {
public:
    static constexpr std::size_t maxEntries = 200;

    // The process-wide cache: LUT files from CubeLUTFiles::shared(), bakes spread over all cores.
    static GradeCubeCache& shared();

    GradeCubeCache(LUTSource& luts, ParallelFor parallelFor);

    // The grade's cube, or null when there is no grade or it changes nothing (draw without a cube then).
    std::shared_ptr<const GradeCube> cubeData(const std::optional<ColorGrade>& grade);

private:
    struct Entry {
        std::shared_ptr<const GradeCube> cube;
        std::shared_ptr<const CubeLUT> lut;  // the LUT the cube was baked with, null when none
    };

    LUTSource& luts_;
    ParallelFor parallelFor_;
    std::mutex mutex_;
    std::unordered_map<ColorGrade, Entry, ValueHash<ColorGrade>> cubes_;
};

}  // namespace lumivane
