#pragma once

#include <string>
#include <vector>

#include "model/Clip.h"
#include "model/MediaAsset.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"
#include "selfcheck/kit/FrameGrabs.h"

namespace lumivane {

// The FREEZE and REVERSE groups: a freeze frame and a reversed linked pair, each exported and judged by
// the bytes of frames grabbed from the written file (and, for REVERSE, from the source).

// --- FREEZE --------------------------------------------------------------------------------------------

// A 640 × 360, 30 fps project with the run's assets and one 4 s clip of the video from its start on the
// first video track.
Project freezeProject(const Project& base, const MediaAsset& video);
// The clips after a 2 s freeze at 1 s: three by start, the second exactly 1-3 and frozen, the third from
// exactly 3 to within 1e-9 of 6 (the first is not looked at).
bool freezeLayoutHolds(const std::vector<Clip>& clips);

struct FreezeMeasurement {
    bool shape = false;
    FrameBytes early, late, after;  // the export's frames at 1.3, 2.7 and 4.5 s
    double held() const { return sampledByteDifference(early, late); }
    double moved() const { return sampledByteDifference(early, after); }
};
// The held frame holds (below 2) and the picture moves again after it (above 2), both strict.
bool freezePasses(const FreezeMeasurement& m);
// "FREEZE OK shape=true held=true d=0.0 vs 35.2"
std::string freezeLine(const FreezeMeasurement& m);

// Freezes, exports "freeze.mp4" without sound, grabs its frames at full size and records the verdict.
// Left out without a line when the run's project has no video of at least 6 s or the run cannot export.
// The measurement is handed back (none when left out) so that its frames can be looked at. Main thread.
std::optional<FreezeMeasurement> measureFreezeGroup(SelfTestRun& run);
void runFreezeGroup(SelfTestRun& run);

// --- REVERSE -------------------------------------------------------------------------------------------

// The run's project without its clips, holding a linked picture-and-sound pair of the video (0-3 s,
// source 1-4 s) on the first video and first audio track, both turned backwards: timeline t shows source
// 4 - t. None without a video or an audio track.
std::optional<Project> reverseProject(const Project& base, const MediaAsset& video);

struct ReverseMeasurement {
    double length = 0;    // of the written file's first video track
    double start = 999;   // the export's first frame against the source at 3.97 s
    double end = 999;     // the export at 2.95 s against the source at 1.02 s
    double forwards = 999;  // the export's first frame against the source at 1.02 s
    bool audio = false;   // exactly one sound track
};
bool reversePasses(const ReverseMeasurement& m);
// "REVERSE OK length=3.0 start=4.2 end=3.9 forwards=40.5 audio=true"
std::string reverseLine(const ReverseMeasurement& m);

// Exports the pair as "reversed.mp4" (360 lines, with sound), compares small frames with the source and
// records the verdict. Left out without a line when the run's project has no video of at least 6 s with
// sound, no video or no audio track, or the run cannot export. Main thread.
void runReverseGroup(SelfTestRun& run);

}  // namespace lumivane
