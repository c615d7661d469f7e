#pragma once

#include <string>
#include <vector>

#include "model/MagicEdit.h"
#include "model/MagicPlan.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The AI RESULT SHOW group: the show plan a finished draft is played as (MCPDraft::planShow) must give,
// task by task in list order, exactly the clips of the agent's own edits applied one after another, and
// must be shallow: its longest chain of waiting tasks at most 4 and shorter than that of the plan
// MagicPlan::schedule makes of the raw edits. One fixed list of 20 edits: a 3 s solid removed; six 5 s
// solids placed one second apart, each trimmed to 1 s and given a 0.2 s fade-in; a 20 s sound's gain
// from 0 to -6 dB.

// The length of the plan's longest chain of tasks that wait for one another: a task waiting for nothing
// is 1 deep, any other one more than the deepest it waits for; 0 for a plan without tasks. One pass in
// list order (every task waits only for earlier ones; an index out of that range is not counted).
int taskChainDepth(const MagicPlan& plan);

// The fixture: a default project with S (solid, first video track, 0-3 s) and U (audio without media,
// second audio track, 0-20 s), and the edit list.
struct ShowFixture {
    Project base;
    std::vector<MagicEdit> edits;
};
ShowFixture showFixture();

struct ShowMeasurements {
    bool same = false;  // the show plan's result holds the same clips, by id, as the raw edits'
    int depth = 0;      // of the show plan
    int rawDepth = 0;   // of the plan scheduled from the raw edits
    int tasks = 0;      // of the show plan
};

// A copy of base with the plan's tasks applied at full progress in list order.
Project playedInOrder(const MagicPlan& plan);

ShowMeasurements measureShow(const ShowFixture& fixture);

// "AI RESULT SHOW OK same=true depth=3 (was 19) tasks=20".
std::string showLine(const ShowMeasurements& measured);
bool showPasses(const ShowMeasurements& measured);

// Writes the line and records the result.
void runAIResultShowGroup(SelfTestRun& run);

}  // namespace lumivane
