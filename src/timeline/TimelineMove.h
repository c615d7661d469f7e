#pragma once

#include <cstdint>
#include <vector>

#include "model/Clip.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"
#include "timeline/TimelineLane.h"

namespace lumivane {

// The arithmetic of a move drag, without a widget: the vertical part (how many tracks the moved clips
// shift) and the ghost clips of a step. The time part (the pointer's delta, snapping and frames) is the
// canvas's, since it depends on the pointer and the modifier keys.
//
// Kind classes: audio clips live on audio tracks, every other kind on video tracks. The grabbed clip's
// class moves across tracks; linked partners of the other class follow only when they sit at the same
// index as their twin and the place they go to is free.
//
// Plain functions of their arguments; any thread.
struct TimelineMove {
    // The track delta under a lane: a row of the grabbed clip's kind gives its index minus the grabbed
    // clip's, the band of its kind one past the last track; anything else keeps `previous`. Then it is
    // held so that no moved clip of that kind goes below index 0 or past one new track, and a locked
    // target row brings `previous` back.
    static std::int64_t trackDelta(const Project& project, const Clip& grabbed, const std::vector<Clip>& moved,
                                   const TimelineLane& lane, std::int64_t previous);

    // The moved clips at their ghost places for a time delta and a track delta, in the order of `moved`.
    // Clips pushed past the last track go to the new-track placeholder of their kind.
    static std::vector<Clip> ghosts(const Project& project, const Clip& grabbed, const std::vector<Clip>& moved,
                                    double delta, std::int64_t trackDelta);

    // Whether a partner going to the track over [start, end) would land on a clip that is not moving,
    // unless that clip's link is among `covered` (partners of clips the moved clips themselves cover).
    static bool partnerTrackBlocked(const Uuid& trackID, const Project& project, const UuidSet& moving,
                                    const UuidSet& covered, double start, double end);
};

}  // namespace lumivane
