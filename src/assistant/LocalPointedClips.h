#pragma once

#include <QString>

#include "assistant/MagicPointers.h"
#include "model/Project.h"

namespace lumivane::LocalPointed {

// The clips a request points at: those its @clip mentions name, and the selected clips as well when it
// mentions @selected, says "selected" or names no clip. A mention picked into the request (the
// pointers' picks) names the clip it was picked for, none once that clip is gone. Pure.
UuidSet pointedClips(const QString& request, const MagicPointers& pointers, const Project& project);

}  // namespace lumivane::LocalPointed
