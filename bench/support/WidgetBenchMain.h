#pragma once

#include <QApplication>

#include <cstdlib>
#include <filesystem>

#include "support/RunBenchmarks.h"

namespace lumivane::benchsupport {

// The main of a benchmark of views: settings under `home` (none made: exit code 1), offscreen windows,
// silent sound, an application object, then the benchmarks the command line selects.
inline int runWidgetBenchmarks(int argc, char** argv, const std::filesystem::path& home) {
    if (home.empty()) return 1;
    ::setenv("LUMIVANE_HOME", home.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LUMIVANE_AUDIO", "silent", 0);
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

}  // namespace lumivane::benchsupport
