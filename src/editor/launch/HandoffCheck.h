#pragma once

#include <string>
#include <utility>
#include <vector>

#include "editor/launch/LaunchTask.h"
#include "model/MediaAsset.h"

namespace lumivane {

class LaunchRoutine;

// The hand-off check of the switch chain (place 20): "--handoff-test" file imports the file, lays it on
// the timeline twice, back to back (one undo step), and 1.5 s later plays for 3.5 s while it changes the
// timeline, measuring how smoothly the playhead and the viewer's frames go on through the rebuilds. The
// chain goes on at once; the check goes on from the import's completion, beside it.
//
// Variants, each a word anywhere on the command line:
//   "--handoff-captions"  first captions the speech clips and waits for the file's transcript (at most
//                         90 s), then writes "CAPTIONS <blocks>"
//   "--handoff-loop"      in 0.5 s and out 2.0 s stored straight into the project (no undo step), loop on
//   "--handoff-mute"      after 1 s of playback "MUTE on" and the first audio track muted, 0.7 s later
//                         "MUTE off" and unmuted (each one undo step; without an audio track only the
//                         lines)
//   "--handoff-none"      no timeline changes
//   "--handoff-track"     the changes move clips to the second track of their kind instead of 0.5 s later
// Without "--handoff-none" the clips starting after 0.5 s move at 1.0, 1.8 and 2.6 s of playback; a move
// that changes nothing still counts.
//
// "HANDOFF longest still %.0f ms, drift %.0f ms, playing=<yes|no> len=%.1f, moves %d, longest between
// viewer frames %.0f ms, backward %d"
// The playhead is sampled, and the viewer's frame time watched, from 0.5 s of playback on.
//
// Thread contract: main thread only.
void handoffCheck(LaunchRoutine& routine);

// The playhead sampled during playback: (clock seconds, playhead seconds), in order.
using PlayheadSamples = std::vector<std::pair<double, double>>;

struct HandoffMotion {
    double longestStill = 0;  // seconds the playhead stood still at most (a step back counts as still)
    double drift = 0;         // playhead travel minus clock travel, seconds
};

// How the playhead moved over the samples. Without any sample (the main thread held for the whole
// window) the playhead counts as still for the whole `window`, with no drift: the line still reads as a
// failure.
HandoffMotion handoffMotion(const PlayheadSamples& samples, double window);

// The run after the import: `asset` is the imported file, `length` the length reported after "len=".
LaunchTask runHandoffCheck(LaunchRoutine& routine, MediaAsset asset, double length);

}  // namespace lumivane
