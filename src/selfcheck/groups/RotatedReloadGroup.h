#pragma once

#include <QImage>

#include <optional>
#include <string>

#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The RELOAD ROTATED group: Reload from Disk on a movie whose file is replaced by one that carries a
// rotation tag. out/rotate-test/clip.mov starts as a copy of rot/plain.mov (beside the output folder),
// is imported into a 1280 × 720 project and given a 2 s clip, then becomes a copy of rot/tagged.mov (the
// same picture, turned 90° for display) and is reloaded.
//
//   portraitSize  the asset now measures 720 × 1280
//   drawnTurned   the project's frame at 0.5 s fits the portrait picture between dark bars: the second
//                 pixel of its middle row is dark (red + green + blue below 30)
//
// Three ends, each removing "rotate-test": the SKIP line when a fixture is missing (a failure: a run
// without them cannot pass), nothing when the import gave no asset, else the line.

// The three bytes judged of the frame: its middle row's second pixel, red + green + blue; none when there
// is no frame or it has no pixels.
std::optional<int> leftBarBrightness(const std::optional<QImage>& frame);
bool drawnTurned(const std::optional<QImage>& frame);

struct RotatedReloadMeasurements {
    int width = 0, height = 0;  // of the asset after the reload; 0 × 0 when it is gone
    bool portraitSize = false;
    bool drawnTurned = false;
    std::optional<QImage> frame;  // the frame judged, for a look at it
};

// What ended the group without measurements.
enum class RotatedReloadEnd { missingFixture, nothingImported };

struct RotatedReloadResult {
    std::optional<RotatedReloadEnd> end;
    RotatedReloadMeasurements measured;
};

// Leaves "rotate-test" in place (the caller removes it). Main thread.
RotatedReloadResult measureRotatedReload(SelfTestRun& run);
bool rotatedReloadPasses(const RotatedReloadMeasurements& measured);
// "RELOAD ROTATED OK portraitSize=true (720x1280) drawnTurned=true"
std::string rotatedReloadLine(const RotatedReloadMeasurements& measured);
inline constexpr const char* rotatedReloadSkipLine =
    "RELOAD ROTATED SKIP needs rot/plain.mov and rot/tagged.mov next to the out folder";

void runRotatedReloadGroup(SelfTestRun& run);

}  // namespace lumivane
