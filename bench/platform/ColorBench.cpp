// Grade cubes and LUT files as the compositor and the inspector meet them.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "model/GradeCube.h"
#include "platform/color/CubeLUTFiles.h"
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
