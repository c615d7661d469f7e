/*
 * Makes the output folder, then hands the one run object to the groups in list order until one
 * ends the run early or the list is done.
 */
#include "selfcheck/SelfTestRunner.h"

#include <system_error>

#include "selfcheck/ReportText.h"

namespace lumivane {

SelfTestRunner::Verdict SelfTestRunner::run(SelfTestRun& run) const {
    std::error_code made;
    std::filesystem::create_directories(run.outDir(), made);
    // The folder is tested as well as the error code, so a path that exists as something else
    // can't slip through.
    if (made || !std::filesystem::is_directory(run.outDir())) {
        run.log("SELFTEST FAIL output folder " + run.outDir().string() + " can't be made: " +
                (made ? made.message() : "it is not a folder"));
        return {false, true};
    }
    // An unset function reads as false here; calling it empty would throw.
    const auto& baseTrackLoaded = run.services().baseTrackLoaded;
    run.log("base track: " + ReportText::of(baseTrackLoaded && baseTrackLoaded()));
    for (const auto& group : groups_) {
        group(run);
        // Asked before earlyEnd(), so that such a run gets no closing line.
        if (run.endedWithoutSummary()) return {false, true};
        if (run.earlyEnd()) {
            run.log("SELFTEST FAIL " + *run.earlyEnd());
            return {false, true};
        }
    }
    run.log(run.allPassed() ? "SELFTEST OK" : "SELFTEST FAIL");
    return {run.allPassed(), false};
}

}  // namespace lumivane
