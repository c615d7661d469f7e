#pragma once

#include <optional>
#include <string>

#include "model/Track.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The STICKY and TRACKS groups: pure project operations, no editor, no media, no files. Every test is
// exact and stops at its first false check.
//
// STICKY, on the edges project (first video track A 0-4, B 4-6 linked by L, C 6-7, E 9-10; B's partner
// D 4-6 on the first audio track):
// - pulled: A's end moved to 3 pulls B to 3, C to 5 and D with B to 3; E, after a gap, stays out of it;
// - grew: A's end moved to 7 pushes C to 9 and E only to 10, and the pushed layout fits;
// - speed: speed 2 on a 4 s video F moves the solid G after it from 4 to 2 only when following is on.
// TRACKS:
// - decode: a track written before solo and lock existed reads back with both off;
// - solo: soloing the second audio track silences the first;
// - lock: of H (on a locked first video track) and I, only I is left to edit.

struct StickyMeasurements {
    bool pulled = false;
    bool grew = false;
    bool speed = false;
};
struct TracksMeasurements {
    bool decode = false;
    bool solo = false;
    bool lock = false;
};

// The track text written before "solo", "locked" and the ducking keys existed (100 characters).
extern const char* const oldTrackText;

// Whether the track is neither soloed nor locked; none without a track.
std::optional<bool> trackNeitherSoloNorLocked(const std::optional<Track>& track);

// decode for a track text: it reads as a track that is neither soloed nor locked.
bool decodesUnswitched(const std::string& trackText);

StickyMeasurements measureSticky();
TracksMeasurements measureTracks();

// "STICKY OK pulled=true grew=true speed=true", "TRACKS OK decode=true solo=true lock=true".
std::string stickyLine(const StickyMeasurements& measured);
std::string tracksLine(const TracksMeasurements& measured);
bool stickyPasses(const StickyMeasurements& measured);
bool tracksPasses(const TracksMeasurements& measured);

// Each writes its line and records its result. Main thread.
void runStickyGroup(SelfTestRun& run);
void runTracksGroup(SelfTestRun& run);

}  // namespace lumivane
