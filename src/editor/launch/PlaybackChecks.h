#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "editor/launch/LaunchTask.h"

namespace lumivane {

class LaunchRoutine;

namespace av {
struct VideoFrame;
}

// The playback and timeline checks of the switch chain (places 1 to 8 and 13; LaunchRoutine gives the
// order). Each reads its own switch and does nothing without it; the waits before the steps are part
// of each check.
//
//   1 "--seek" s        1.5 s, then an exact seek to s
//   2 "--pps" v         1.5 s, then zoom to v pixels per second, scrolled to the start
//   3 "--rows" v        1.5 s, then the row height v (held into 30…110), rows centred
//   4 "--select-first"  the first stored clip and its linked partners become the selection
//   5 "--reverse-first" Reverse on the selection
//   6 "--edit-marker"   with two markers or more: 0.8 s, then the second in time order is opened
//   7 "--loop-test"     3 s, then the loop check; it ends the process with status 0
//   8 "--scrub-test"    4 s, then the scrub and jump timings
//  13 "--scrub-test"    12 s, then how much of each video's filmstrip is ready
//
// Report lines (formats exact):
//   "LOOP wrap: playhead %.4f, first frame shown %.4f (loop start %.4f)"
//   "LOOP typical frame %.0f ms", or "LOOP typical frame none" when the viewer showed no new frame
//   "LOOP wraps=<n> longest gap at each: <gap>, <gap>…"
//   "SCRUB frames ready after %.1fs"
//   "SCRUB <mode>: viewer updated %.0f times a second, exact frame %.0f ms after stopping (shown %.3f,
//    playhead %.3f)"
//   "SCRUB colour exact RGB %.1f %.1f %.1f, scrub frame %.1f %.1f %.1f" (left out when a frame has no
//    pixels to sample)
//   "SEEK <mode>: median %.0f ms, slowest %.0f ms (shown vs asked: %.3f / %.3f)"
//   "SCRUB <asset name> <n>/101 frames ready, %.2f ms each"
//
// Thread contract: main thread only.
LaunchTask seekCheck(LaunchRoutine& routine);
LaunchTask zoomCheck(LaunchRoutine& routine);
LaunchTask rowsCheck(LaunchRoutine& routine);
void selectFirstCheck(LaunchRoutine& routine);
void reverseFirstCheck(LaunchRoutine& routine);
LaunchTask editMarkerCheck(LaunchRoutine& routine);
LaunchTask loopCheck(LaunchRoutine& routine);
LaunchTask scrubCheck(LaunchRoutine& routine);
LaunchTask filmstripCheck(LaunchRoutine& routine);

// One change of the viewer's frame during the loop check: when it was seen (seconds) and how long after
// the one before.
struct FrameSample {
    double at = 0;
    double gap = 0;
};

// The largest gap of the samples seen less than 0.5 s from the wrap, as "%.0f ms" (0 ms without any).
std::string wrapGapText(double wrap, const std::vector<FrameSample>& frames);
// The upper median of the gaps, in seconds; none without samples.
std::optional<double> typicalGap(const std::vector<FrameSample>& frames);

// The mean red, green and blue bytes (0…255) of a 32-bit BGRA frame, over every eighth pixel of every
// eighth row; none for a frame without pixels or without a width or height.
std::optional<std::array<double, 3>> averageColor(const av::VideoFrame& frame);

}  // namespace lumivane
