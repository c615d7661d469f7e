#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "selfcheck/SelfTestExporter.h"

namespace lumivane {

// What a self-test run takes from the services above the media store, filled in one place for the
// program (forThisBuild) and by hand in tests.
struct SelfTestServices {
    // Whether the blank base video track that compositions are built on has been loaded. Without it the
    // base-track line reads false.
    std::function<bool()> baseTrackLoaded;
    // A new exporter for one export. Without it the groups that export are left out of the run: they
    // write no lines and count toward no verdict.
    std::function<std::unique_ptr<SelfTestExporter>()> makeExporter;
    // The program the agent apps' launchers start as the "--mcp" bridge: this program's own file. Empty
    // when none is given: the launchers then fall back to the installed program, never to the process
    // that runs the checks (a test binary knows no "--mcp").
    std::filesystem::path programFile;

    // The services of this program as built.
    static SelfTestServices forThisBuild();
};

}  // namespace lumivane
