// The caches that make the timeline feel instant: waveforms, scrub proxies and filmstrips, each measured
// against the time the ffmpeg program takes just to decode the same file.
#include <stdlib.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "media/MediaRuntime.h"
#include "media/ScrubCache.h"
#include "media/ScrubStrips.h"
#include "media/Waveform.h"
#include "platform/av/MediaFile.h"
#include "support/BenchFolder.h"
#include "support/BenchHome.h"
#include "support/BenchMedia.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

// Caches go to a temporary LUMIVANE_HOME, set before any benchmark runs.
const benchsupport::BenchHome& home = benchsupport::benchHome();

// False, with the benchmark skipped, when there is no temporary home for the caches.
bool haveHome(benchmark::State& state) {
    if (home.ready()) return true;
    state.SkipWithError("no temporary home for the caches");
    return false;
}

// Ten minutes of 48 kHz stereo sound in AAC.
const std::string& sound() {
    return benchsupport::benchMedia("sound.m4a", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=600",
                                                  "-ac", "2", "-c:a", "aac", "-b:a", "128k"});
}

// Sixty seconds of 1080p H.264 at 30 fps, a keyframe every 2 s.
const std::string& video() {
    return benchsupport::benchMedia("video.mp4", {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60",
                                                  "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                                                  "-g", "60"});
}

// Seconds that `ffmpeg -i FILE -f null -` takes, the best of three.
double ffmpegDecodeSeconds(const std::string& path) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!benchsupport::runFFmpeg({"-i", path, "-f", "null", "-"}, "decode " + path)) return 0;
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// Reports the time per iteration against ffmpeg's decode of the same file.
void reportRatio(benchmark::State& state, double seconds, double ffmpegSeconds, const char* what) {
    const double perIteration = seconds / static_cast<double>(state.iterations());
    state.counters["ffmpeg_s"] = ffmpegSeconds;
    state.counters["ratio"] = perIteration / ffmpegSeconds;
    std::fprintf(stderr, "%s: %.3f s, ffmpeg decode %.3f s, ratio %.2f\n", what, perIteration, ffmpegSeconds,
                 perIteration / ffmpegSeconds);
}

// Deletes a cache file outside the timed part, so the next iteration makes it anew instead of loading it.
void removeUntimed(benchmark::State& state, const fs::path& file) {
    state.PauseTiming();
    std::error_code ignored;
    fs::remove(file, ignored);
    state.ResumeTiming();
}

// Waveform of ten minutes of 48 kHz stereo sound. Target: at most 1.3 × ffmpeg's decode.
void BM_Waveform(benchmark::State& state) {
    if (!haveHome(state)) return;
    const std::string& path = sound();
    auto info = av::probeMediaFile(path);
    if (path.empty() || !info || info->tracks.empty()) {
        state.SkipWithError("no sound to measure");
        return;
    }
    const double ffmpeg = ffmpegDecodeSeconds(path);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        auto waveform = computeWaveform(path, info->tracks.front(), Waveform::defaultPeaksPerSecond);
        if (!waveform || waveform->count() != 120'000) {
            state.SkipWithError("the waveform didn't come out as expected");
            return;
        }
        benchmark::DoNotOptimize(waveform);
    }
    reportRatio(state, timer.nsecsElapsed() / 1e9, ffmpeg, "waveform");
}
BENCHMARK(BM_Waveform)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Scrub proxy of sixty seconds of 1080p (721 pictures). Target: under 2 × ffmpeg's decode.
void BM_ScrubProxy(benchmark::State& state) {
    if (!haveHome(state)) return;
    const std::string& path = video();
    if (path.empty()) {
        state.SkipWithError("no video to measure");
        return;
    }
    const double ffmpeg = ffmpegDecodeSeconds(path);
    double seconds = 0;
    for (auto _ : state) {
        removeUntimed(state, ScrubCache::proxyFile(path));
        QElapsedTimer timer;
        timer.start();
        auto store = ScrubCache::build(path, 60);
        seconds += timer.nsecsElapsed() / 1e9;
        if (!store || store->count() != 721) {
            state.SkipWithError("the proxy didn't come out as expected");
            return;
        }
    }
    reportRatio(state, seconds, ffmpeg, "scrub proxy");
}
BENCHMARK(BM_ScrubProxy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Filmstrip of the same clip: 120 pictures half a second apart, grabbed decoding forward.
void BM_Filmstrip(benchmark::State& state) {
    if (!haveHome(state)) return;
    const std::string& path = video();
    auto media = path.empty() ? std::nullopt : openMedia(path);
    if (!media) {
        state.SkipWithError("no video to measure");
        return;
    }
    const MediaRuntime& runtime = *media->runtime;
    for (auto _ : state) {
        removeUntimed(state, ScrubStrips::stripFile(path));
        auto frames = ScrubStrips::build(ScrubStrips::stripFile(path), {0, 60}, [&] {
            return makeFrameGrabber(runtime, ScrubStrips::grabTolerance, ScrubStrips::largestSide,
                                    ScrubStrips::largestSide);
        });
        if (!frames || frames->size() != 120) {
            state.SkipWithError("the strip didn't come out as expected");
            return;
        }
    }
}
BENCHMARK(BM_Filmstrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace lumivane
