#pragma once

#include <filesystem>
#include <vector>

#include "selfcheck/SelfTestLog.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// "--reverse-bench <files...>": what reversed clips cost. Files are imported one by one into one store;
// for each, with sound, its reversed sound is made afresh (the cached copy removed first) and timed;
// with a picture, the reversed-frame source is asked for the last 6 s backwards, frame by frame, at two
// size limits:
//
//   RBENCH clip.mp4 10.0s long: sound reversed in 0.31s (ready=yes)
//   RBENCH clip.mp4 backwards at 1920 px: 180/180 frames, 240 fps (needs 30)
//   RBENCH clip.mp4 backwards at 3840 px: 180/180 frames, 236 fps (needs 30)
//
// "RBENCH can't open <file name>" for a file that doesn't import. The wait for a reversal ends at the
// import limit (the line then says ready=no). Main thread; the event loop runs during the imports and
// the reversal, the frame requests hold the thread.
void reverseBench(const std::vector<std::filesystem::path>& files, const SelfTestLineSink& log = selfTestLog,
                  const SelfTestLimits& limits = {});

}  // namespace lumivane
