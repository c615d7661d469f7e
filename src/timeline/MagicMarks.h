#pragma once

#include <vector>

#include "model/ProjectQueries.h"

namespace lumivane {

// What the agent show marks on the timeline canvas. The six sets are clip ids whose faces show the same
// highlight a pointer over them would (`selected` the selection outline, `left` and `right` an edge,
// `gain` the wide gain line, `fadeIn` and `fadeOut` an active handle); `snaps` and `cuts` are lines the
// canvas draws over the clips (a snap line with end dots, a white cut).
//
// Equality compares the sets as sets and the line lists element by element in order, so a reordered list
// of lines is a change. All members start empty.
struct MagicMarks {
    struct Line {
        double time = 0;  // timeline seconds
        Uuid clip;
        friend bool operator==(const Line&, const Line&) = default;
    };

    UuidSet selected;
    UuidSet left;
    UuidSet right;
    UuidSet gain;
    UuidSet fadeIn;
    UuidSet fadeOut;
    std::vector<Line> snaps;
    std::vector<Line> cuts;

    friend bool operator==(const MagicMarks&, const MagicMarks&) = default;
};

}  // namespace lumivane
