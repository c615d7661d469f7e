#pragma once

#include <functional>
#include <mutex>

namespace lumivane::av {

// Background work that decodes very large pictures (more than a 4K frame's worth of pixels) takes turns:
// one such job in the process at a time, so that the warm-up work on a file of 8192 × 8192 pixels (scene
// labels, clip analysis, scrub proxies, filmstrips) never holds several decoders of 100 MB pictures at
// once. Work the person waits for (playback, export, the viewer) takes no turn and never waits here.
// Jobs hold their turn for their whole run and take no second one inside it.
//
// While an export runs, jobs holding a turn give way to it: between pictures they let go of their
// decoders and wait until no export runs, then carry on where they were. The pictures a job reads through
// a frame grabber whose requests it makes while holding its turn do so by themselves.
//
// Threads: any; the constructor blocks until the turn comes. A turn ends on the thread that took it.
class LargePictureTurn {
public:
    LargePictureTurn(int width, int height);
    ~LargePictureTurn();
    LargePictureTurn(const LargePictureTurn&) = delete;
    LargePictureTurn& operator=(const LargePictureTurn&) = delete;

    // Whether pictures of this size take turns.
    static bool needed(int width, int height);
    // Whether this thread holds a turn now.
    static bool heldHere();

    // An export running, for as long as it lives.
    class Export {
    public:
        Export();
        ~Export();
        Export(const Export&) = delete;
        Export& operator=(const Export&) = delete;
    };
    static bool exportRunning();
    // Blocks while an export runs, or until `stop` (asked every few milliseconds) says so. Call it with
    // no decoder of the job open. Returns whether it waited at all.
    static bool waitForExports(const std::function<bool()>& stop = {});

private:
    std::unique_lock<std::mutex> turn_;
};

}  // namespace lumivane::av
