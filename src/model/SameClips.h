#pragma once

#include "model/Project.h"

namespace lumivane {

// Whether two projects hold the same clips: the same ids, each clip equal in every field, whatever the
// order of the lists. Pure; any thread.
bool sameClipsByID(const Project& a, const Project& b);

}  // namespace lumivane
