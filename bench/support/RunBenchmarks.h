#pragma once

#include <benchmark/benchmark.h>

namespace lumivane::benchsupport {

// Runs the benchmarks the command line selects, once the caller has made its application object;
// returns main's exit code.
inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace lumivane::benchsupport
