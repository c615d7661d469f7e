/*
 * Turns the mode read from the command line into a task on the main thread, and that task's result
 * into the program's exit status. startSelfCheckMode only hands the work over; runMode later picks
 * the routine by the mode's kind. The self-test is the one mode whose findings reach the exit
 * status.
 */
#include "selfcheck/SelfCheckDispatcher.h"

#include <QCoreApplication>

#include <string>
#include <vector>

#include "platform/dispatch/MainThread.h"
#include "selfcheck/SelfTestGroups.h"
#include "selfcheck/SelfTestLog.h"
#include "selfcheck/bench/FileBenchmark.h"
#include "selfcheck/bench/PlaybackBenchmark.h"
#include "selfcheck/bench/ReverseBenchmark.h"
#include "selfcheck/formatcheck/FormatCheck.h"

namespace lumivane {

namespace {

// The mode's routine; its result is the process's exit status. The benchmarks and the format check end
// with 0 whatever they found: their lines are their whole report.
int runMode(const SelfCheckMode& mode) {
    switch (mode.kind) {
    case SelfCheckKind::selftest: return runSelfTest(mode.paths[0], mode.paths[1]).exitStatus();
    case SelfCheckKind::bench: runPlaybackBenchmark(mode.paths[0]); return 0;
    case SelfCheckKind::benchFiles: runFileBenchmark(mode.paths); return 0;
    case SelfCheckKind::reverseBench: reverseBench(mode.paths); return 0;
    case SelfCheckKind::formatCheck:
        // The first path is the output folder and the rest are the files: out, a.mp4, b.mov checks
        // a.mp4 and b.mov. SelfCheckLaunch::read yields this kind only with two paths or more,
        // which keeps begin() + 1 and paths[0] valid.
        checkFormats(std::vector(mode.paths.begin() + 1, mode.paths.end()), mode.paths[0]);
        return 0;
    }
    return 0;
}

}  // namespace

bool startSelfCheckMode(const SelfCheckLaunch& launch) {
    if (!launch.mode) return false;
    if (launch.formatCheckSetAside)
        selfTestLog("FORMAT SKIP --format-check does not run together with " +
                    std::string(switchName(launch.mode->kind)));
    // The task holds its own copy of the mode, since launch may be gone when it runs.
    // QCoreApplication::exit has no effect before the event loop has started, so the mode can't
    // simply run here.
    runOnMain([mode = *launch.mode] { QCoreApplication::exit(runMode(mode)); });
    return true;
}

SelfTestRunner::Verdict runSelfTest(const std::filesystem::path& mediaDir, const std::filesystem::path& outDir,
                                    SelfTestServices services) {
    SelfTestRun run(mediaDir, outDir, std::move(services));
    return SelfTestRunner(selfTestGroups()).run(run);
}

}  // namespace lumivane
