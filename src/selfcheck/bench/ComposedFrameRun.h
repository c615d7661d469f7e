#pragma once

#include <optional>
#include <string>
#include <utility>

#include "model/Project.h"

namespace lumivane {

class MediaStore;

// One timed read of a project's composed pictures, as the benchmarks measure playback: the picture
// side of the timeline built at a render size, then its frames pulled one after another from time 0,
// as fast as the frame source decodes and composes them, and let go of unread.
struct ComposedFrameRun {
    int frames = 0;       // frames delivered before the range ended or a read failed
    int width = 0;        // the render size
    int height = 0;
    double seconds = 0;   // from the first request to the last delivery; the build is not timed

    // Frames per second reached (0 when nothing was timed).
    double rate() const { return seconds > 0 ? frames / seconds : 0; }
    // "600 frames at 1920x1080 in 7.52s = 80 fps", as the benchmark lines give it.
    std::string summary() const;

    // Builds the project's picture (no sound) with the store at the render size, with the options a
    // still-frame render passes, and reads the frames that start within the first `length` seconds.
    // None when nothing could be built or no picture of a file lies on it. Main thread (the build reads
    // the store); blocks while it reads.
    static std::optional<ComposedFrameRun> read(const Project& project, MediaStore& media,
                                                std::pair<double, double> renderSize, double length);
};

}  // namespace lumivane
