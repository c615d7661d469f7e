#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/MagicPlan.h"
#include "selfcheck/kit/ReplayOrders.h"

namespace lumivane {

struct DraftHandOver;
class SelfTestRun;

// The check of the MAGIC DRAFT draft, first of the closing stage: the editor's own project untouched, the
// draft's edits scheduled into tasks and replayed in 21 orders to the draft's project, the draft's
// timeline showing the calls' effects, and saving refused. It writes the group's line, closes the draft and
// records the verdict. Without a hand-over (the calls' gate failed and wrote the line) it does nothing.
// Main thread.
void runMagicDraftCheck(SelfTestRun& run);

// The generator's start state: every run draws the same orders.
inline constexpr std::uint64_t magicDraftSeed = 0x9E3779B97F4A7C1CULL;

// The orders a plan is replayed in: its own order 0 … n−1, then `draws` orders drawn with one generator
// state running on across them (nextRandomUnit from `state`): at each place the ready tasks in index order
// and the one at ⌊count × r⌋. An order in which no task is ready while it is short (the `after` lists go
// round in a circle) stops there and is not finished.
struct ReplayOrderList {
    std::vector<TaskOrder> orders;
    std::vector<bool> finished;  // by order
};
ReplayOrderList drawReplayOrders(const MagicPlan& plan, int draws = 20, std::uint64_t state = magicDraftSeed);

// What the check found.
struct MagicDraftChecks {
    bool speed = false;
    bool ramp = false;
    std::optional<std::string> rampError;  // set_speed_ramp's error text
    bool untouched = false;
    bool replay = false;
    int failing = 0;  // orders that did not give the draft's project (unfinished ones included)
    int orders = 0;
    bool shape = false;
    int edits = 0;      // the plan's tasks
    int startFree = 0;  // tasks that wait for none
    bool refused = false;
    bool frame = false;  // get_frame gave no error; not printed
};

// How the draft's edits become a plan; the program's is MagicPlan::schedule.
using DraftScheduler = std::function<MagicPlan(const Project& base, const std::vector<MagicEdit>& edits)>;

// The draft's edits scheduled from the before project and replayed in the drawn orders, each compared with
// the draft's project (differing orders shown through `report`).
struct DraftReplay {
    int edits = 0;      // the plan's tasks
    int startFree = 0;  // tasks that wait for none
    int failing = 0;    // orders that did not give the draft's project (unfinished ones included)
    int orders = 0;
};
DraftReplay replayDraft(const Project& before, const std::vector<MagicEdit>& edits, const Project& draftProject,
                        const ReplayReport& report, const DraftScheduler& schedule = MagicPlan::schedule);

// The checks over the hand-over; differing orders are shown through `report`. Reads only.
MagicDraftChecks measureMagicDraft(const DraftHandOver& handOver, const ReplayReport& report,
                                   const DraftScheduler& schedule = MagicPlan::schedule);
// untouched, replay, shape, speed, refused, the frame, and at least two tasks free at the start.
bool magicDraftPasses(const MagicDraftChecks& checks);
// "MAGIC DRAFT OK speed=true ramp=true untouched=true replay=true failing=0/21 shape=true edits=N
// startFree=K refused=true", with set_speed_ramp's error text after " ramp=false" when it gave one.
std::string magicDraftLine(const MagicDraftChecks& checks);

}  // namespace lumivane
