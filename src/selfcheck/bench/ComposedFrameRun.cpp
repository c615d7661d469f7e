#include "selfcheck/bench/ComposedFrameRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "render/PictureFrames.h"
#include "selfcheck/ReportText.h"

namespace lumivane {

std::optional<ComposedFrameRun> ComposedFrameRun::read(const Project& project, MediaStore& media,
                                                       std::pair<double, double> renderSize, double length) {
    const auto source = pictureFrames(project, media, renderSize.first, renderSize.second);
    if (!source) return std::nullopt;
    // The frames read are those of the composition's video tracks: with no picture laid on any (a file
    // of sound alone) there is nothing to read, and the rate of composing nothing would mean nothing.
    const auto& tracks = source->composition().tracks();
    if (std::none_of(tracks.begin(), tracks.end(), [](const av::CompositionTrack& track) {
            return track.mediaType() == av::TrackType::video && !track.segments().empty();
        }))
        return std::nullopt;

    ComposedFrameRun run;
    run.width = static_cast<int>(std::lround(renderSize.first));
    run.height = static_cast<int>(std::lround(renderSize.second));
    // Frames that start before the end of the range (a hair of slack for rates whose steps don't add up
    // exactly), and never past the composition's own end.
    const std::int64_t count = source->frameCount();
    const auto started = std::chrono::steady_clock::now();
    for (std::int64_t n = 0; n < count && source->frameTime(n) < length - 1e-6; ++n) {
        if (!source->frame(source->frameTime(n)).ok()) break;
        ++run.frames;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return run;
}

std::string ComposedFrameRun::summary() const {
    return std::to_string(frames) + " frames at " + std::to_string(width) + "x" + std::to_string(height) + " in " +
           ReportText::fixed(seconds, 2) + "s = " + ReportText::fixed(rate(), 0) + " fps";
}

}  // namespace lumivane
