#pragma once

#include <optional>
#include <vector>

#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// Empty space on the timeline and the times that matter for navigation. A gap is a span of more than
// 1e-6 s between clips of one track (or between 0 and its first clip).

// The gap around time x on the track; none inside a clip, after the last clip, or when shorter than 1e-6 s.
std::optional<TimeRange> gapAt(const Project& project, const Uuid& track, double x);

// Pulls the clips from gapEnd on (with their linked partners on unlocked tracks) left by up to `length`,
// as far as they fit without overlapping; a partial close lands on whole frames where that fits.
// Returns the shift applied, 0 when nothing moved (also on a locked track).
double closeGap(Project& project, const Uuid& track, double gapEnd, double length);

// Closes the track's gaps from left to right until one cannot be closed (at most 500 steps). The space
// before the track's first clip stays.
void closeAllGaps(Project& project, const Uuid& track);

struct FreeSlot {
    Uuid track;
    double start = 0;

    friend bool operator==(const FreeSlot&, const FreeSlot&) = default;
};
// The earliest place at or after t, over the unlocked video tracks (the first track on a tie), where a
// clip of that length fits; none when no unlocked video track offers one.
std::optional<FreeSlot> freeVideoSlot(const Project& project, double t, double length);

// The times timeline drags snap to: 0, markers, in and out points, then the start and end of every
// clip not left out. Unsorted, with repeats.
std::vector<double> snapTimes(const Project& project, const UuidSet& leftOut);

// 0, every clip start and end and every marker time, ascending and without repeats.
std::vector<double> editTimes(const Project& project);

}  // namespace lumivane
