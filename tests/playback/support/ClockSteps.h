#pragma once

#include "platform/audio/PlaybackTuning.h"
#include "support/ManualClock.h"

namespace lumivane::testsupport {

// Moves a hand-moved clock on by `seconds` in steps of the silent output's period, calling step()
// after each move: what the test does at that instant (pump the sound, let the output render up to
// the new time, show a frame, tick).
template <class Step>
void stepClock(ManualClock& time, double seconds, Step&& step) {
    const double end = time.now() + seconds;
    while (time.now() < end - 1e-9) {
        time.advance(tuning::silentPeriod);
        step();
    }
}

}  // namespace lumivane::testsupport
