#pragma once

#include <optional>
#include <string>

#include "model/MagicPlan.h"

namespace lumivane::LocalPointed {

// What a rule-based planner of the on-computer assistant hands back: the plan to play, when something is
// to change, and the one sentence the assistant says. A refusal is a sentence without a plan, never an
// error.
struct Outcome {
    std::optional<MagicPlan> plan;
    std::string said;
};

}  // namespace lumivane::LocalPointed
