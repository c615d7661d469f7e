#pragma once

#include <optional>
#include <vector>

#include "model/Clip.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// The arithmetic of a trim drag, without a widget: how far the dragged edge of a group of clips may
// move, the clips a delta gives, and the rippling (sticky) form. Deltas are timeline seconds added to
// the edge (negative moves it left). `left` means the start edge.
//
// A normal trim stops at the neighbours on each clip's track; a sticky trim keeps a left-trimmed clip's
// start and moves the later clips on its track by the change in length instead (rippleFollowing), so
// neighbours never limit it.
//
// Plain functions of their arguments; any thread.
struct TimelineTrim {
    // The shortest a trim leaves a clip: one frame, but never under 1/60 s.
    static double minimumDuration(double fps);

    // How far the edge of all the clips may move together: the largest lower and smallest upper bound
    // over the clips (each clip's own bounds from trimRange, or the sticky bounds).
    static TimeRange bounds(const Project& project, const std::vector<Clip>& clips, bool left, bool sticky);
    // The delta held in [lower, upper]; lower when the bounds cross.
    static double clamp(const TimeRange& bounds, double delta);

    // The clip with its edge moved by d: source start through its speed or ramp (retimable clips only,
    // never before 0), fades and zoom-move points held inside the new length. With keepStart a left
    // trim changes the length and source start but not the start (the sticky form).
    static Clip trimmed(const Clip& clip, bool left, double d, bool keepStart = false);

    // The sticky trim of the clips by d: their trimmed forms (a left trim keeping the start) plus the
    // later clips rippled along; a clip both trimmed and rippled keeps its trimmed form.
    static ClipMap stickyTrimResult(const std::vector<Clip>& clips, bool left, const Project& project, double d);
    // The largest part of d (24 halvings from 0) whose sticky result can be placed. A drag step that
    // tries several deltas uses one StickyTrim instead, which builds its indexes once.
    static double stickyFit(const std::vector<Clip>& clips, bool left, const Project& project, double d);

    // The file's second the trim preview shows of a clip's left edge or its last frame: a freeze frame's
    // held second, else its source second there, counted back from the file's end for a reversed clip,
    // kept inside the content (SourceBounds::keep). None unless its media is a video with a length.
    static std::optional<double> frameSecond(const Project& project, const Clip& clip, bool left);

    // Whether a left edge butts against something: some clip starts within half a frame of 0, or some
    // other clip on its track ends within half a frame of its start.
    static bool touchesLeftNeighbour(const std::vector<Clip>& clips, const Project& project);
};

}  // namespace lumivane
