#pragma once

#include <cmath>

namespace lumivane {

// The timeline's tolerances and its frame grid, shared by every edit operation.

// The latest time a timeline may use, in seconds (over eleven days). Times from outside (a tool's
// arguments) beyond it are refused, so that no sum or frame count of the project's times can overflow.
inline constexpr double latestTime = 1'000'000;

// Lengths and overlaps of this many seconds or less do not count.
inline constexpr double shortestLength = 1e-6;

// The rate to count frames at: a rate that is not positive and finite (a damaged project file) counts
// as 30, as playback does.
inline double usableFps(double fps) { return std::isfinite(fps) && fps > 0 ? fps : 30; }

// Two clip edges this close meet; a blade this close to an edge does not cut.
inline double halfFrame(double fps) { return 0.5 / fps; }
// The shortest in/out range and the shortest retimed clip.
inline double oneFrame(double fps) { return 1 / fps; }

// The nearest whole number, halves away from zero (2.5 gives 3, -2.5 gives -3).
inline double roundHalfAway(double x) { return std::round(x); }

// t moved to the nearest frame of the grid at fps.
inline double frameAligned(double t, double fps) { return roundHalfAway(t * fps) / fps; }

}  // namespace lumivane
