#pragma once

#include <filesystem>
#include <vector>

#include "model/MediaAsset.h"
#include "model/Project.h"
#include "selfcheck/SelfTestLog.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// "--bench <folder>": can a 4K 60 fps timeline be decoded and composed at the viewer's render size fast
// enough to play? Every file of the folder is imported (file-name order; what doesn't import is skipped),
// the first asset above 50 fps is the fast clip and the first below 50 fps the slow one, and two fixed
// projects are read for their first 10 s, each giving one line:
//
//   BENCH single 4K60 clip: 600 frames at 1920x1080 in 7.52s = 80 fps (playback needs 60)
//   BENCH 4K60 graded + 4K30 picture-in-picture + text: 600 frames at 1920x1080 in 9.10s = 66 fps (playback needs 60)
//
// Without both clips the one line is "BENCH needs a 4K60 and a 4K30 clip". The target is only printed.
// Main thread; the event loop runs during the imports, the reads hold the thread.
void runPlaybackBenchmark(const std::filesystem::path& folder, const SelfTestLineSink& log = selfTestLog,
                          const SelfTestLimits& limits = {});

// The project of one variant, 3840x2160 at 60 fps with all the assets, 10 s long: the fast clip alone on
// V1; graded, that clip with the "Teal and orange" look, exposure 0.3 and midtones (0.4, -0.2), the slow
// clip on V2 as a picture-in-picture (scale 0.45 at 0.22, -0.2, fading in over 1 s) and the title
// "Benchmark" on a third video track. Any thread.
Project benchmarkProject(bool graded, const std::vector<MediaAsset>& assets, const MediaAsset& fast,
                         const MediaAsset& slow);

}  // namespace lumivane
