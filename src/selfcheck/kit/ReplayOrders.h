#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "model/MagicPlan.h"
#include "model/Project.h"
#include "selfcheck/SelfTestLog.h"

namespace lumivane {

// Whether every order a plan allows gives the draft's own timeline: the readiness of a task, the replay of
// one order with its comparison, and the line that shows a differing order. Main thread (the line goes to
// standard error); the functions touch nothing else.

// One order: task indices, each task after those it waits for.
using TaskOrder = std::vector<int>;

// Not done yet, and every task in its `after` list is. The index must name a task of the plan.
bool isTaskReady(int index, const std::set<int>& done, const MagicPlan& plan);

// The clip's kind word, "@", its start "-" end, " vs ", and the start "-" end of the project's clip with the
// same id, or "gone": "video@1.0-4.0 vs 1.0-3.5". Times in the report's shortest form with a fraction.
std::string describeClipAgainst(const Clip& clip, const Project& project);

// Where the replay's line goes and whether every differing order is shown: `verbose` when the process was
// started with "--verbose", else only the orders 0 to 2.
struct ReplayReport {
    SelfTestLineSink log = selfTestLog;
    bool verbose = false;

    // The process's own: its standard error, and "--verbose" looked for among its arguments.
    static ReplayReport ofProcess();
};

// Applies the tasks of orders[orderIndex] to a copy of the base, in that order, at full effect, and
// compares the result with the expected project, both with their clips sorted by id text (so the order
// of the clip list does not count). True when they differ; then, for an order below 3 or with `verbose`,
// writes one line: "  order <i> <order> differs: <clips> counts <n>/<m> after=<lists> labels=<labels>"
// (the clip descriptions and the labels as quoted texts),
// the clips being the replayed ones missing from or different in the expected project, described against
// it. The order index and every task index in it must be valid.
bool replayOrderDiffers(std::size_t orderIndex, const Project& base, const std::vector<TaskOrder>& orders,
                        const MagicPlan& plan, const Project& expected,
                        const ReplayReport& report = ReplayReport::ofProcess());

}  // namespace lumivane
