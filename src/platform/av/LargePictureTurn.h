#pragma once

#include <mutex>

namespace lumivane::av {

// Background work that decodes very large pictures (more than a 4K frame's worth of pixels) takes turns:
// one such job in the process at a time, so that the warm-up work on a file of 8192 × 8192 pixels (scene
// labels, clip analysis, scrub proxies, filmstrips) never holds several decoders of 100 MB pictures at
// once. Work the person waits for (playback, export, the viewer) takes no turn and never waits here.
// Jobs hold their turn for their whole run and take no second one inside it.
//
// Threads: any; the constructor blocks until the turn comes.
class LargePictureTurn {
public:
    LargePictureTurn(int width, int height);
    LargePictureTurn(const LargePictureTurn&) = delete;
    LargePictureTurn& operator=(const LargePictureTurn&) = delete;

    // Whether pictures of this size take turns.
    static bool needed(int width, int height);

private:
    std::unique_lock<std::mutex> turn_;
};

}  // namespace lumivane::av
