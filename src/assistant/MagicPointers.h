#pragma once

#include <optional>
#include <vector>

#include "assistant/MagicMention.h"
#include "model/ProjectQueries.h"
#include "model/Uuid.h"

namespace lumivane {

class EditorModel;

// Where the person was when asking: the playhead, the selected clips (in clip order) and the marked
// in/out range, if any, and the mentions of the request they picked from the completion list (positions
// in the request as typed, before any trimming). A plain value.
struct MagicPointers {
    double playhead = 0;
    std::vector<Uuid> selected;
    std::optional<TimeRange> range;  // lower is the start, upper the end
    std::vector<MagicMention::Picked> picked = {};

    // What the editor points at now: its playhead, its selected clips in clip order and the project's
    // in/out range. Main thread.
    static MagicPointers capture(const EditorModel& editor);
};

}  // namespace lumivane
