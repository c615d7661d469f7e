#pragma once

#include <vector>

#include "model/MagicEdit.h"
#include "model/Project.h"

namespace lumivane {

// One step of an assistant plan: its edit, the steps it waits for and its delay in seconds.
struct MagicTask {
    MagicEdit edit;
    std::vector<int> after;
    double delay = 0;
};

// An assistant plan: the project it was made from and its steps in order.
struct MagicPlan {
    Project base;
    std::vector<MagicTask> tasks;
};

}  // namespace lumivane
