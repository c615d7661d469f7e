#pragma once

#include <filesystem>
#include <vector>

#include "selfcheck/SelfTestLog.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// "--bench-files <files...>": how fast each file's own timeline is decoded and composed at the viewer's
// render size, alone and with a smaller copy of it laid over as a picture-in-picture. Files are imported
// one by one into one store; each readable file gives two lines, its first 8 s read for each:
//
//   BENCH clip (standard, 3840x2160 30fps) alone: 120 frames at 1920x1080 in 1.20s = 100 fps (needs 30)
//   BENCH clip (standard, 3840x2160 30fps) with a picture-in-picture copy: ... (needs 30)
//
// "BENCH can't open <file name>" for a file that doesn't import, "BENCH <name>: no composition" for a
// variant that can't be built. Main thread; the event loop runs during the imports, the reads hold it.
void runFileBenchmark(const std::vector<std::filesystem::path>& files, const SelfTestLineSink& log = selfTestLog,
                      const SelfTestLimits& limits = {});

}  // namespace lumivane
