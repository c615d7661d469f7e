#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class Preferences;

// Three groups of the media-and-audio checks that run without a wait: zoom moves end to end (ZOOM),
// typed times (TIMECODE) and where a transition lies around its cut (TRANSITIONS). Each builds its own
// values in memory and prints one line. The preferences they read ("zoomMoveMode" through the toggle,
// "timeStyle") are the run's own: a self-check runs in a private home, so a person's choices never decide.

// ZOOM.
struct ZoomResult {
    bool inOut = false;   // the smooth 8 s in-and-out move: 0 at 0, between at 0.5, 1 at 4, about 0 at 7.99
    bool linear = false;  // the same move made linear is exactly halfway at 1 s; its ramp is 2 s
    bool modes = false;   // zoom in stays full to the end; zoom out starts full and is about 0 at 7.99
    bool edge = false;    // an offset of 0.9 at scale 2 is drawn at 0.5
    bool split = false;   // a split at 4 s leaves the left part zoomed in and the right part zooming out
    bool toggle = false;  // the editor's zoom toggle puts on scale 2 with a move, then takes the move off
    bool drawn = false;   // the rendered frame: red at 0 s, blue at 3 s, at (2, 18) from the bottom left
    std::array<std::uint8_t, 4> px0{};
    std::array<std::uint8_t, 4> px3{};

    bool passes() const { return inOut && linear && modes && edge && split && toggle && drawn; }
};
// Main thread (the toggle's editor reads and writes the preferences).
ZoomResult measureZoom(Preferences& preferences);
// Ends with the two pixels, whatever the verdict.
std::string zoomLine(const ZoomResult& result);
void runZoomGroup(SelfTestRun& run);

// TIMECODE: "1000", "1:02:03", "00:00:02:15", "12" and "abc" typed at 30 fps in the style the preferences
// hold. Main thread.
bool measureTimecode(const Preferences& preferences);
std::string timecodeLine(bool passed);
void runTimecodeGroup(SelfTestRun& run);

// TRANSITIONS: A video 0–2 s, then B 2–3 s from source 2 s at speed 4 with a 0.5 s dissolve in.
struct TransitionsResult {
    bool head = false;     // the dissolve lies 1.5–2.0 s, before the cut
    bool plan = false;     // B's layer starts 0.5 s early with a reveal from 1.5 s
    bool dip = false;      // a 1 s dip to black lies 1.5–2.5 s, across the cut
    bool conceal = false;  // A is concealed up to the cut

    bool passes() const { return head && plan && dip && conceal; }
};
TransitionsResult measureTransitions();
std::string transitionsLine(const TransitionsResult& result);
void runTransitionsGroup(SelfTestRun& run);

}  // namespace lumivane
