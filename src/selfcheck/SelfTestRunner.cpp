#include "selfcheck/SelfTestRunner.h"

#include "selfcheck/ReportText.h"

namespace lumivane {

SelfTestRunner::Verdict SelfTestRunner::run(SelfTestRun& run) const {
    const auto& baseTrackLoaded = run.services().baseTrackLoaded;
    run.log("base track: " + ReportText::of(baseTrackLoaded && baseTrackLoaded()));
    for (const auto& group : groups_) {
        group(run);
        if (run.earlyEnd()) {
            run.log("SELFTEST FAIL " + *run.earlyEnd());
            return {false, true};
        }
    }
    run.log(run.allPassed() ? "SELFTEST OK" : "SELFTEST FAIL");
    return {run.allPassed(), false};
}

}  // namespace lumivane
