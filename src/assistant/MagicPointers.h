#pragma once

#include <optional>
#include <vector>

#include "model/ProjectQueries.h"
#include "model/Uuid.h"

namespace lumivane {

class EditorModel;

// Where the person was when asking: the playhead, the selected clips (in clip order) and the marked
// in/out range, if any. A plain value.
struct MagicPointers {
    double playhead = 0;
    std::vector<Uuid> selected;
    std::optional<TimeRange> range;  // lower is the start, upper the end

    // What the editor points at now: its playhead, its selected clips in clip order and the project's
    // in/out range. Main thread.
    static MagicPointers capture(const EditorModel& editor);
};

}  // namespace lumivane
