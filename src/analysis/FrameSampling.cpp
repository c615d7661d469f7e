#include "analysis/FrameSampling.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include "platform/av/MediaFile.h"
#include "platform/av/LargePictureTurn.h"
#include "platform/av/PictureBudget.h"

namespace lumivane {

namespace {

std::atomic<bool> stopped{false};

}  // namespace

void stopBackgroundAnalyses() { stopped = true; }

bool backgroundAnalysesStopped() { return stopped; }

void stopBackgroundAnalysesAtQuit() {
    static bool connected = false;
    auto* app = QCoreApplication::instance();
    if (connected || !app) return;
    connected = true;
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { stopBackgroundAnalyses(); });
}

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
    // Long runs of times are split into stretches read side by side, each by a decoder of its own that
    // seeks once to its stretch and then runs forward: a minute of footage decodes on several cores.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Each decoder holds a few pictures of its own: very large pictures are read by fewer of them, and
    // by one job at a time.
    const int width = static_cast<int>(track.naturalWidth), height = static_cast<int>(track.naturalHeight);
    const av::LargePictureTurn turn(width, height);
    const auto pictureBytes = av::yuv420Bytes(width, height);
    const auto affordable = static_cast<std::size_t>(av::picturesWithinBudget(4 * pictureBytes, 4));
    const std::size_t parts = std::clamp<std::size_t>(std::min({cores / 2, times.size() / 8, affordable}), 1, 4);
    std::vector<std::shared_ptr<av::FrameGrabber>> grabbers;
    std::latch answered(static_cast<std::ptrdiff_t>(times.size()));
    for (std::size_t part = 0; part < parts; ++part) {
        av::FrameGrabberSettings own = settings;
        if (parts > 1) own.queueLabel = settings.queueLabel + std::to_string(part);
        grabbers.push_back(av::makeDecodingFrameGrabber(path, track, own));
        const std::size_t from = times.size() * part / parts, to = times.size() * (part + 1) / parts;
        for (std::size_t i = from; i < to; ++i)
            grabbers.back()->requestImage(
                times[i], [&frames, &answered, i](std::optional<QImage> image, double, std::optional<Error>) {
                    frames[i] = std::move(image);
                    answered.count_down();
                });
    }
    while (!answered.try_wait()) {
        if (stopped) {
            for (const auto& grabber : grabbers) grabber->cancelAll();  // open requests complete at once, empty
            answered.wait();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return frames;
}

void lowerThreadPriority() {
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
}

}  // namespace lumivane
