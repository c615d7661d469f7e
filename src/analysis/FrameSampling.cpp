#include "analysis/FrameSampling.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <latch>

#include "platform/av/MediaFile.h"

namespace lumivane {

std::optional<av::TrackInfo> firstVideoTrack(const std::string& path) {
    auto probed = av::probeMediaFile(path);
    if (!probed) return std::nullopt;
    for (const av::TrackInfo& track : probed->tracks)
        if (track.type == av::TrackType::video && track.decodable) return track;
    return std::nullopt;
}

std::vector<std::optional<QImage>> grabFrames(const std::string& path, const av::TrackInfo& track,
                                              const std::vector<double>& times, const av::FrameGrabberSettings& settings) {
    std::vector<std::optional<QImage>> frames(times.size());
    if (times.empty()) return frames;
    auto grabber = av::makeDecodingFrameGrabber(path, track, settings);
    std::latch answered(static_cast<std::ptrdiff_t>(times.size()));
    for (std::size_t i = 0; i < times.size(); ++i)
        grabber->requestImage(times[i], [&frames, &answered, i](std::optional<QImage> image, double, std::optional<Error>) {
            frames[i] = std::move(image);
            answered.count_down();
        });
    answered.wait();
    return frames;
}

void lowerThreadPriority() {
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
}

}  // namespace lumivane
