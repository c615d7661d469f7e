#pragma once

#include <filesystem>
#include <vector>

#include "selfcheck/SelfTestLog.h"
#include "selfcheck/SelfTestRun.h"
#include "selfcheck/SelfTestServices.h"

namespace lumivane {

// "--format-check <out folder> <files...>": how this program reads, renders and exports each file, one
// "FORMAT" line per finding. In this order:
//
// 1. The output folder is made (with its parents); the two colour-conversion matrix lines.
// 2. Each file on its own, in a media store of its own: its import line (or "IMPORT FAILED"); for a
//    video, the frames of its one-clip timeline ("playback", then "reversed", at 0.5 s), two viewer frames
//    ("preview at 0.2s 320x180", ...), and its export to "<out>/<name without extension>.mp4", read back
//    ("export (1.50s)") or "EXPORT FAILED <state>".
// 3. Every file imported again into one store, the videos laid end to end on one 1920x1080 timeline
//    ("mixed timeline, <name>: ..." per clip), saved as "<out>/formats.lumi".
//
// Frames of test patterns (file names beginning "sdr_", "hlg_", "pq_" or "applelog_") report how far
// their six sample points are from the test colours; other files only whether a frame came. Paths are
// opened as local files only. No step waits past the limits. Without an export engine the exports are
// left out. Main thread; the event loop runs while it waits, the timeline reads hold the thread.
void checkFormats(const std::vector<std::filesystem::path>& files, const std::filesystem::path& out,
                  const SelfTestLineSink& log = selfTestLog,
                  const SelfTestServices& services = SelfTestServices::forThisBuild(),
                  const SelfTestLimits& limits = {});

}  // namespace lumivane
