#pragma once

#include <functional>
#include <vector>

#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// One check group of the self-test: it reads the run's shared state, writes its lines and records its
// pass result (none when it skips). Groups run one after another, each to its end.
using SelfTestGroup = std::function<void(SelfTestRun& run)>;

// Runs the self-test's groups in their order. It writes the first line, "base track: " and whether the
// base track is loaded, and the last: "SELFTEST OK" when every recorded result passed, else
// "SELFTEST FAIL"; a run that a group ends early ends at once with "SELFTEST FAIL " and the reason, or
// with no further line when the group ended it without a summary.
// An output folder that does not exist is made first (with its parents); one that can't be made ends the
// run before anything else, with "SELFTEST FAIL output folder " and the folder and the reason.
// New groups join the list the runner is given; the runner itself stays as it is. Main thread.
class SelfTestRunner {
public:
    struct Verdict {
        bool passed = false;
        bool endedEarly = false;

        // 0 for a run that passed; 1 when it failed or ended early, so that scripts see the failure.
        int exitStatus() const { return passed && !endedEarly ? 0 : 1; }
    };

    explicit SelfTestRunner(std::vector<SelfTestGroup> groups) : groups_(std::move(groups)) {}

    Verdict run(SelfTestRun& run) const;

private:
    std::vector<SelfTestGroup> groups_;
};

}  // namespace lumivane
