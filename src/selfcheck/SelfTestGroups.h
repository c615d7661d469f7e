#pragma once

#include <vector>

#include "selfcheck/SelfTestRunner.h"

namespace lumivane {

// The self-test's groups in the order they run. A new group joins by taking its place in this list.
std::vector<SelfTestGroup> selfTestGroups();

}  // namespace lumivane
