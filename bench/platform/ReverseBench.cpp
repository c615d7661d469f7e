// Reversed sound and reversed pictures: what a reversed clip costs before and while it plays.
#include <chrono>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "platform/av/MediaFile.h"
#include "platform/av/ReverseAudio.h"
#include "platform/av/ReverseFrames.h"
#include "support/BenchMedia.h"
#include "support/ProcessTime.h"

namespace lumivane {
namespace {

using benchsupport::benchMedia;

// Reversing the sound of a 10-minute file. Target: at least 50× real time.
void BM_ReverseSound(benchmark::State& state) {
    const std::string& path = benchMedia("ten-minutes.m4a", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=600",
                                                             "-ac", "2", "-c:a", "aac"});
    auto info = av::probeMediaFile(path);
    if (!info.ok()) {
        state.SkipWithError("no fixture");
        return;
    }
    const auto dest = std::filesystem::path(path).parent_path() / "reversed.wav";
    for (auto _ : state) {
        std::filesystem::remove(dest);
        if (!ReverseAudio::reverse(*info, info->tracks.at(0), dest).ok()) state.SkipWithError("reverse failed");
    }
    state.counters["xRealTime"] =
        benchmark::Counter(600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReverseSound)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Playing 6 s of a 10 s 1080p30 clip backwards, frame by frame from its end, as the reverse benchmark of
// the program does, with a keyframe every second (the argument: 30) or every 250 pictures (x264's
// default, as most cameras' files have them). Targets: at least 60 frames a second at a limit of 1920
// pixels (the first argument), 30 at 3840 (the second).
void BM_ReverseFrames1080(benchmark::State& state) {
    const auto interval = std::to_string(state.range(0));
    const std::string& path =
        benchMedia("hd30-g" + interval + ".mp4", {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=10",
                                                  "-c:v", "libx264", "-preset", "veryfast", "-g", interval, "-pix_fmt",
                                                  "yuv420p"});
    auto info = av::probeMediaFile(path);
    if (!info.ok()) {
        state.SkipWithError("no fixture");
        return;
    }
    auto file = std::make_shared<const av::MediaFileInfo>(*info);
    const auto& video = file->tracks.at(0);
    const std::int64_t limit = state.range(1);
    std::int64_t frames = 0, delivered = 0, passes = 0;
    const double cpuStart = benchsupport::processSeconds();
    for (auto _ : state) {
        auto source = std::make_shared<ReverseFrames>(file, video, video.naturalWidth, video.naturalHeight,
                                                      ReverseFrames::PixelFormat::yuv420p8, 30, std::nullopt);
        ReverseFrames::registerSource(source);
        for (int j = 0; j < 180; ++j, ++frames) delivered += source->frame(limit, 10.0 - j / 30.0).has_value();
        passes += source->decodesStarted();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["passes"] = static_cast<double>(passes) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["delivered"] = static_cast<double>(delivered) / static_cast<double>(std::max<std::int64_t>(frames, 1));
    // Processor time of every thread (decoders included) per frame: what the machine spends, however busy.
    state.counters["cpuMsPerFrame"] =
        (benchsupport::processSeconds() - cpuStart) * 1000 / static_cast<double>(std::max<std::int64_t>(frames, 1));
}
BENCHMARK(BM_ReverseFrames1080)
    ->ArgNames({"keyframeInterval", "limit"})
    ->Args({30, 1920})
    ->Args({250, 1920})
    ->Args({30, 3840})
    ->Args({250, 3840})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
}  // namespace lumivane
