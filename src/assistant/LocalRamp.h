#pragma once

#include <QString>

#include "assistant/LocalPointedOutcome.h"
#include "assistant/MagicPointers.h"
#include "model/Project.h"

namespace lumivane {

// Speed ramps by rule. Two shapes: into cuts ("ramp into each cut": a shot speeds up over its last
// quarter into a cut and the next eases back down over its first quarter), or a moment ("slow-mo
// moment", "ramp"): a fifth of the shot around the playhead (else its middle) eased to another speed.
// Ramped clips take their linked sound along and later clips ripple. Pure: the planner changes nothing
// and hands back a plan of one change per ramped shot. Any thread.

// The speed a moment ramps to when the request types none: "fast" or "speed up" 3×, else 0.3×. The
// pointed planner gives the same speeds to "speed up" and "slow down" the selection or the range.
inline constexpr double fastRampSpeed = 3.0;
inline constexpr double slowRampSpeed = 0.3;

// Asks for a ramp: "ramp" or a slow-motion moment.
bool isLocalRampRequest(const QString& request);
// Speaks of cuts or transitions ("cut", "transition", "between", "into each", "into the next", "whip").
bool asksRampIntoCuts(const QString& request);
// The plan and the reply; a refusal is a sentence without a plan.
LocalPointed::Outcome runLocalRamp(const QString& request, const MagicPointers& pointers, const Project& project);

}  // namespace lumivane
