// Grade cubes and LUT files as the compositor and the inspector meet them.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/GradeCube.h"
#include "platform/color/CubeKernels.h"
#include "platform/color/CubeLUTFiles.h"
#include "platform/color/KernelChoice.h"
#include "platform/color/PackedCube.h"
#include "platform/dispatch/ConcurrentFor.h"
#include "support/BenchFolder.h"

namespace lumivane {
namespace {

// The heaviest built-in look with every control away from neutral, as during a slider drag: each step
// of the drag is a new grade and so a new bake, spread over all cores.
void BM_GradeCube(benchmark::State& state) {
    ColorGrade grade;
    grade.look = "Film print";
    grade.lookIntensity = 0.8;
    grade.exposure = 0.3;
    grade.contrast = 12;
    grade.saturation = -10;
    grade.temperature = 15;
    grade.tint = -6;
    grade.shadows = {0.2, -0.3};
    grade.midtones = {-0.1, 0.15};
    grade.highlights = {0.4, 0.1};
    const GradeLook look{GradeRecipe::forLook(*grade.look), nullptr};
    for (auto _ : state) {
        GradeCube cube = bakeGradeCube(grade, look, runConcurrently);
        benchmark::DoNotOptimize(cube.rgba.data());
        grade.exposure += 1e-9;  // a new grade each time, as a drag makes
    }
}
BENCHMARK(BM_GradeCube)->Unit(benchmark::kMillisecond)->UseRealTime();

// A graded layer's pixels through its cube as the compositor does it, 256 at a time: opaque wide pixels
// of a smooth picture (each channel a ramp, as a scaled frame gives them). Reports nanoseconds a pixel
// (nsPerPixel) in the form given (0 portable, 1 AVX2, 2 AVX-512; a form the processor lacks runs as the
// best it has).
void BM_ApplyCube(benchmark::State& state) {
    ColorGrade grade;
    grade.look = "Warm film";
    grade.exposure = 0.3;
    const GradeCube baked = bakeGradeCube(grade, {GradeRecipe::forLook(*grade.look), nullptr});
    const auto cube = PackedCube::pack(baked.rgba.data(), GradeCube::size);
    const PackedCube* cubes[1] = {cube.get()};
    constexpr int width = 1920, rows = 64, chunk = 256;
    std::vector<std::uint16_t> picture(static_cast<std::size_t>(width) * rows * 4);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint16_t* p = &picture[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint16_t>((x * 213 / 10) % 65281);
            p[1] = static_cast<std::uint16_t>((y * 1020 + x * 3) % 65281);
            p[2] = static_cast<std::uint16_t>(((x + y) * 213 / 10) % 65281);
            p[3] = 65280;
        }
    KernelChoice::limitTo(static_cast<KernelChoice::Form>(state.range(0)));
    std::vector<std::uint16_t> work(chunk * 4);
    for (auto _ : state)
        for (std::size_t at = 0; at < picture.size(); at += chunk * 4) {
            std::copy_n(picture.begin() + static_cast<std::ptrdiff_t>(at), chunk * 4, work.begin());
            CubeKernels::applyCubes(cubes, 1, work.data(), chunk);
            benchmark::DoNotOptimize(work.data());
        }
    KernelChoice::limitTo(KernelChoice::Form::avx512);
    state.counters["nsPerPixel"] = benchmark::Counter(static_cast<double>(width) * rows,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_ApplyCube)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A 65-point LUT file (274,625 colours, about 7.7 MB) written as LUT tools write them, read from disk
// and parsed.
void BM_CubeParse(benchmark::State& state) {
    const benchsupport::BenchFolder folder("lumivane-bench");
    if (!folder.made()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path path = folder.path() / "look65.cube";
    {
        std::ofstream out(path, std::ios::binary);
        out << "# Created for a benchmark\nTITLE \"Sixty-five\"\nLUT_3D_SIZE 65\nDOMAIN_MIN 0.0 0.0 0.0\n"
               "DOMAIN_MAX 1.0 1.0 1.0\n\n";
        char line[80];
        for (int b = 0; b < 65; ++b)
            for (int g = 0; g < 65; ++g)
                for (int r = 0; r < 65; ++r) {
                    std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", r / 64.0 * 0.97 + 0.01,
                                  g / 64.0 * 0.95 + 0.02, b / 64.0 * 0.9 + 0.05);
                    out << line;
                }
    }
    for (auto _ : state) {
        auto lut = CubeLUTFiles::read(path);
        if (!lut) {
            state.SkipWithError("the LUT did not read");
            break;
        }
        benchmark::DoNotOptimize(lut->values().data());
    }
}
BENCHMARK(BM_CubeParse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
