#pragma once

#include <optional>

#include "model/ColorGrade.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"
#include "model/Transition.h"
#include "model/ZoomMove.h"

namespace lumivane {

// Project changes behind the editing commands: each runs inside one commit, changes the project in
// place and never fails; ids that name no clip are passed over. None of them normalises.

// Plays the clips backwards (on) or forwards again. Video and audio clips only, not freeze frames, not
// clips that carry a reversedFrom, and only with their asset in the project: the source span is counted
// from the other end of the file and a ramp is mirrored with it. Its own inverse.
//
//     file  |--a--[span]------|   ->   |------[span]--a--|
void reverse(Project& project, const UuidSet& ids, bool on);

// Clips that play a separately reversed copy of their media take back the asset and source start their
// reversedFrom records, and lose it.
void restoreReversedSource(Project& project, const UuidSet& ids);

// Inserts a held frame of `clip` at T, L seconds long, showing source second s, and returns its id.
// The clip and its partners (not those on locked tracks) are split at T; everything from T on, on their tracks, moves right by L
// together with linked partners on unlocked tracks. A partner that moves takes its own track along,
// again and again until nothing more moves, so no unrelated clip is ever covered.
//
//     V1  [clip.....|.....]       ->   [clip.....][freeze L][.....]
//     A1  [sound....|.....]            [sound....]          [.....]
Uuid freezeFrame(Project& project, const Clip& clip, double T, double L, double s);

// The incoming transition of the first clip with the id.
void setTransitionIn(Project& project, const Uuid& id, TransitionKind kind, double duration);

// The grade of every clip of the set; none removes it.
void setGrade(Project& project, const UuidSet& ids, const std::optional<ColorGrade>& grade);

// A zoom move of the mode laid out over the clip (scale 2 unless it is already enlarged, its offsets
// kept).
void addDefaultZoomMove(Project& project, const Uuid& id, ZoomMove::Mode mode);
// Takes the zoom move away; a transform left as the identity goes too.
void removeZoomMove(Project& project, const Uuid& id);

// The track ducks under `source` (none: no ducking), to `depth` dB when given.
void setDucking(Project& project, const Uuid& track, const std::optional<Uuid>& source,
                const std::optional<double>& depth);

// Back to speed 1 without ramps (with ripple, later clips follow), then gain 0 on the gain set.
void resetSpeedAndGain(Project& project, const UuidSet& ids, bool ripple, const UuidSet& gainIDs);

}  // namespace lumivane
