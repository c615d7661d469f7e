#pragma once

#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The on-device planner checks in their order: the song-fit, recipe and longer improvements, the
// keep-only, sound-effect, grounding and length checks, the mention and typed-time checks, the speech,
// pause, tag, ramp and montage checks, then the lines SHOWING, MOMENTS, MENTIONS and LOCAL IMPROVE. SHOWING
// and MOMENTS count through MENTIONS, MENTIONS through LOCAL IMPROVE; only LOCAL IMPROVE is recorded.
// Everything is made up in memory; nothing is opened. Main thread, no waits.
void runPlannerChecksGroup(SelfTestRun& run);

}  // namespace lumivane
