#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/MediaAsset.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The RAMP group: speed ramps on a linked picture-and-sound pair. The ramp project (a default project)
// holds, with the self-test clip defaults:
//
//   V1  [A video 0-4, source from 0.5, link L][C solid 4-5]
//   A1  [B sound 0-4, source from 0.5, link L]
//
// The main ramp (speed 4, eases over the first and last quarter of the source from and to speed 1) is
// set on A and B; every variant below starts again from a copy of that ramped project.
struct RampMeasurements {
    double footage = 0;          // how far A's source span strays from 4 s
    double length = 0;           // A's new duration
    bool together = false;       // B as long as A, C not overlapping A
    bool trips = false;          // source -> timeline -> source within 1e-4 across A
    bool ends = false;           // speed 1 at A's source start, 4 two seconds in
    bool split = false;          // a split at 30 % keeps the source and the curve
    double mirrorDeviation = 0;  // the ramp mirrored about the video's length, read back mirrored
    bool flat = false;           // both eases empty: no ramp, 4 s of source in 1 s
    bool middle = false;         // slow motion in the middle keeps the source, stretches the clip
    double middleDuration = 0;   // that clip's duration

    // For the RAMP DEBUG line.
    double aStart = 0, aDuration = 0, bStart = 0, bDuration = 0;
    double after = 0;  // C's start in the normalised ramped project
    std::vector<std::array<double, 4>> halves;
    double mid = 0, sourceAtMid = 0;

    Project ramped;            // normalised; the project the group exports
    double rampedDuration = 0;
};

// What the export of the ramped project gave.
struct RampExport {
    bool made = false;
    double length = 0;  // of the written file, 0 when it can't be read
};

// Every measurement of the group that needs no export, with the run's video asset. Any thread.
RampMeasurements measureRamp(const MediaAsset& video);

// The group's lines: "RAMP DEBUG v=..." first when it fails, then "RAMP OK|FAIL footage=... (E of P)".
std::vector<std::string> rampLines(const RampMeasurements& measured, const RampExport& exported);
bool rampPasses(const RampMeasurements& measured, const RampExport& exported);

// One row per clip: start, duration, source start and the source seconds it covers.
std::vector<std::array<double, 4>> clipSourceSpans(const std::vector<Clip>& clips);

// Measures, exports "ramp.mp4" into the output folder, reads its length, writes the lines and records
// the result. Left out (no lines, no result) when the run cannot export. Main thread.
void runRampGroup(SelfTestRun& run);

}  // namespace lumivane
