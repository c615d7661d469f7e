#pragma once

#include <filesystem>

#include "selfcheck/SelfCheckLaunch.h"
#include "selfcheck/SelfTestRunner.h"
#include "selfcheck/SelfTestServices.h"

namespace lumivane {

// Starts the self-check mode a launch asks for, if any, and returns at once; true when one was started,
// and the program then shows no window. The mode runs on the main thread once the event loop runs, and
// when it ends the event loop quits with the mode's exit status. When "--format-check" was set aside for
// another mode, a line says so first. The benchmarks and the format check quit with status 0 whatever they
// report; the self-test quits with its verdict's status.
// Call it during start-up, before any window is shown. Main thread.
bool startSelfCheckMode(const SelfCheckLaunch& launch);

// The whole self-test with this program's groups and services: "--selftest" media-folder out-folder.
// Main thread; the event loop runs while it waits.
SelfTestRunner::Verdict runSelfTest(const std::filesystem::path& mediaDir, const std::filesystem::path& outDir,
                                    SelfTestServices services = SelfTestServices::forThisBuild());

}  // namespace lumivane
