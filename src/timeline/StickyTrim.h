#pragma once

#include <cstddef>
#include <vector>

#include "model/Clip.h"
#include "model/PlacementCheck.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// One step of a sticky trim: the clips, the edge and the project stay fixed while many deltas are
// tried (the fit halves the delta 24 times). The clip indexes that the ripple and the placement check
// need are built once here, so each try only walks the ripple and checks the touched tracks' slots,
// without copying clips. The answers are the same as trimming with TimelineTrim::trimmed, rippling
// with rippleFollowing and checking with canPlace.
//
// Keeps its own copy of the trimmed clips but refers to the project: use it within one step, while the
// project does not change.
class StickyTrim {
public:
    StickyTrim(std::vector<Clip> clips, bool left, const Project& project);
    StickyTrim(std::vector<Clip>, bool, Project&&) = delete;

    // The trimmed clips (a left trim keeps the start) plus the later clips rippled along.
    ClipMap result(double d);
    // Whether result(d) can be placed.
    bool fits(double d);
    // The largest part of d (24 halvings from 0) whose result can be placed.
    double fit(double d);

private:
    struct Entry {
        std::size_t track;
        double oldEnd;
        double newEnd;
    };

    ClipMap straightResult(double d) const;
    double trimmedDuration(const Clip& c, double d) const { return left_ ? c.duration - d : c.duration + d; }
    void ripple(double d);
    void move(std::size_t position, double shift);

    const std::vector<Clip> clips_;
    const bool left_;
    const Project& project_;
    // False when some id is on more than one clip of the project: then the straight computation runs.
    bool indexed_ = true;
    bool startsFit_ = true;  // no trimmed clip starts before 0

    // By position in the project's clip list.
    std::vector<double> start_, duration_;  // before the trim
    std::vector<std::ptrdiff_t> trimmedAt_;  // index into clips_ of the clip's trimmed form, or -1
    std::vector<std::size_t> rippleTrack_;    // the clip's track
    std::vector<std::size_t> slotTrack_;      // the track its proposal lands on
    std::vector<std::ptrdiff_t> linkGroup_;   // index into links_, or -1
    std::vector<std::size_t> trimmedPositions_;  // list order
    // By track index.
    std::vector<std::vector<std::size_t>> byStart_;  // positions sorted by start, equal starts in list order
    std::vector<std::vector<std::size_t>> slotOrder_;  // positions landing there, by start before the trim
    std::vector<char> locked_;
    std::vector<char> trimmedLands_;
    std::vector<std::vector<std::size_t>> links_;
    double half_ = 0;

    // Scratch for one try.
    std::vector<char> moved_;
    std::vector<double> newStart_;
    std::vector<std::size_t> movedList_;  // in the order the ripple moved them
    std::vector<Entry> queue_;
    std::vector<std::size_t> followers_;
    std::vector<char> landed_;
    std::vector<PlacementSlot> slots_;
};

}  // namespace lumivane
