#pragma once

#include <functional>

#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// Retiming changes how fast clips play. A retimed clip keeps the media it shows (source start and
// source span); its length follows from the new timing, rounded to whole frames and at least one
// frame. Only video and audio clips that are not freeze frames are retimed.
//
// With ripple off, later clips on a retimed clip's track are pushed only as far as they would overlap.
// With ripple on, the clips that touched the retimed ones follow their new ends, across linked partners.

// The change applied to one clip, given the clip and its source span before the change.
using RetimeChange = std::function<void(Clip& clip, double sourceSpanBefore)>;

// The speed limit every speed setter keeps to: 0.05...100.
double clampSpeed(double x);

void retime(Project& project, const UuidSet& targets, bool ripple, const RetimeChange& change);

// A new constant speed; a ramp stays and takes it as its base speed. Callers limit the speed first.
void setSpeed(Project& project, const UuidSet& targets, bool ripple, double speed);
// setSpeed with the speed limited to 0.05...100.
void setSpeedClamped(Project& project, const UuidSet& targets, bool ripple, double speed);

// A ramp given as fractions 0...1 of a clip's source span, with its speeds.
struct RampSetting {
    double baseSpeed = 1;
    double inFrom = 0;   // ease-in, when inTo - inFrom > 0.001
    double inTo = 0;
    double outFrom = 1;  // ease-out, when outTo - outFrom > 0.001
    double outTo = 1;
    double startSpeed = 1;
    double endSpeed = 1;

    friend bool operator==(const RampSetting&, const RampSetting&) = default;
};
void setRamp(Project& project, const UuidSet& targets, bool ripple, const RampSetting& setting);
void removeRamp(Project& project, const UuidSet& targets, bool ripple);
// Back to speed 1 without a ramp.
void resetSpeed(Project& project, const UuidSet& targets, bool ripple);

// The clips that follow changed clips (id to new form) along to their new ends: clips touching a
// changed clip's old end (within half a frame), or overlapped by its grown end, move to start at the
// new end, with their linked partners; clips on locked tracks are not searched. Returns the moved
// clips by id. `project` is the project before the change.
ClipMap rippleFollowing(const ClipMap& changed, const Project& project);

// How far an edge of a clip may move in a trim (head: its start, else its end), in timeline seconds:
// up to its neighbours (leaving out the ignored clips), to the end of its media, and down to a length
// of one frame (at least 1/60 s).
TimeRange trimRange(const Project& project, const Clip& clip, bool head, const UuidSet& ignored);

}  // namespace lumivane
