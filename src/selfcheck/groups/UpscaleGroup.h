#pragma once

#include <QImage>

#include <functional>
#include <optional>
#include <string>

#include "selfcheck/SelfTestRun.h"
#include "selfcheck/kit/FrameGrabs.h"

namespace lumivane {

// The UPSCALE group: the frame renderer's upscaler against a plain ×4 bilinear scaling of the same test
// picture (320 × 180, bottom up: dark ground, light right half, a red band along the top and a blue band
// along the bottom), both rendered into test bitmaps of 1280 × 720:
//
//   sameWayUpAndColours  the two agree (within 13 a channel) at (640, 40), (640, 680), (300, 360) and
//                        (980, 360): the bands, the dark half and the light half
//   edge                 the soft pixels of row 360 across the middle edge, upscaled and plain; the
//                        upscaled edge may be no wider than the plain one
//   1080p→4K             the time of one 1920 × 1080 → 3840 × 2160 upscale with warm caches, reported only
//
// The test picture goes through slot 99, the timing picture through slot 98; the caches are emptied at
// the end, also when the upscaler gave no picture.

// An upscale of a picture to a size under a slot; none when it is refused.
using UpscaleStep = std::function<std::optional<QImage>(const QImage& picture, int slot, int width, int height)>;
// Upscaler::shared()'s upscale of the picture, the right way up.
std::optional<QImage> sharedUpscale(const QImage& picture, int slot, int width, int height);

// The test picture and its plain ×4 scaling (bilinear).
QImage upscaleTestPicture();
QImage plainUpscale(const QImage& picture);

// Whether the bitmaps agree at the four sample points, stopping at the first that doesn't.
bool sameWayUpAndColours(const TestBitmap& upscaled, const TestBitmap& plain);

struct UpscaleMeasurements {
    bool picture = false;  // the upscaler gave the test picture back enlarged
    bool sameWayUpAndColours = false;
    int edge = 0;
    int plainEdge = 0;
    double millisecondsPerFrame = 0;
    // The two bitmaps, for a look at them.
    TestBitmap upscaled, plain;
};

// Measures through `upscale`, then empties the shared upscaler's caches. Main thread.
UpscaleMeasurements measureUpscale(const UpscaleStep& upscale = sharedUpscale);
bool upscalePasses(const UpscaleMeasurements& measured);
// "UPSCALE OK sameWayUpAndColours=true edge=N px (plain M) 1080p→4K=12.3 ms a frame", or
// "UPSCALE FAIL no picture".
std::string upscaleLine(const UpscaleMeasurements& measured);

// The SKIP line where the upscaler is not available, else measures (through `upscale`), writes the line
// and records the result. Main thread.
void runUpscaleGroupWith(SelfTestRun& run, const UpscaleStep& upscale);
void runUpscaleGroup(SelfTestRun& run);  // through the shared upscaler

}  // namespace lumivane
