// Reversed sound and reversed pictures: what a reversed clip costs before and while it plays.
#include <chrono>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "platform/av/MediaFile.h"
#include "platform/av/ReverseAudio.h"
#include "platform/av/ReverseFrames.h"
#include "support/BenchMedia.h"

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

// Playing a 1080p30 clip backwards, frame by frame from its end. Target: at least 30 frames a second.
void BM_ReverseFrames1080(benchmark::State& state) {
    const std::string& path =
        benchMedia("hd30.mp4", {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=4", "-c:v", "libx264",
                                "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p"});
    auto info = av::probeMediaFile(path);
    if (!info.ok()) {
        state.SkipWithError("no fixture");
        return;
    }
    auto file = std::make_shared<const av::MediaFileInfo>(*info);
    const auto& video = file->tracks.at(0);
    std::int64_t frames = 0;
    for (auto _ : state) {
        auto source = std::make_shared<ReverseFrames>(file, video, video.naturalWidth, video.naturalHeight,
                                                      ReverseFrames::PixelFormat::yuv420p8, 30, std::nullopt);
        ReverseFrames::registerSource(source);
        for (int i = 120; i > 0; --i, ++frames) benchmark::DoNotOptimize(source->frame(1920, i / 30.0));
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReverseFrames1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumivane
