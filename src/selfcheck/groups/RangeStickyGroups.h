#pragma once

#include <string>

#include "export/ExportSettings.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The RANGE group (an export of the in/out range, the range and a marker in the project's text, a file
// from before markers, a marker as a snap target) and the STICKY EDGE group (when a left edge touches a
// neighbour).

// --- RANGE ---------------------------------------------------------------------------------------------

// The run's project with in 1.0, out 2.5 and one green marker "Beat drop" at 1.2.
Project rangeProject(const Project& base);
// An MP4 of the range alone, 360 lines, with sound.
ExportSettings rangeExportSettings();

// Written and read back, the project keeps its first marker's name "Beat drop" and in and out exactly.
bool rangeKeptInText(const Project& range);
// The project's text without its "markers" key still reads as a project: no markers, in and out kept.
bool opensWithoutMarkers(const Project& range);
// The marker's time 1.2 is among the snap targets when no clip is dragged.
bool snapsToMarker(const Project& range);

struct RangeMeasurement {
    double length = 0;  // of the written file's first video track; 0 when it can't be read
    bool kept = false;
    bool opensOld = false;
    bool snaps = false;
};
// The file lasts 1.5 s within 0.06 (strict) and the three checks hold.
bool rangePasses(const RangeMeasurement& m);
// "RANGE OK length=1.5 kept=true opensOld=true snaps=true"
std::string rangeLine(const RangeMeasurement& m);
// Exports "range.mp4", measures it, writes the line and records it. Left out when the run cannot export.
// Main thread.
void runRangeGroup(SelfTestRun& run);

// --- STICKY EDGE ---------------------------------------------------------------------------------------

// On one video track, A 0-2, B 2-4 and C 6-8: A (at the start) and B (where A ends) touch their left
// neighbour, C (2 s after B) does not. Stops at the first answer that is wrong. Any thread.
bool stickyEdgesHold();
// Writes "STICKY EDGE OK" or "STICKY EDGE FAIL" and records it.
void runStickyEdgeGroup(SelfTestRun& run);

}  // namespace lumivane
