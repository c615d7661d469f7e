// Media analyses: a minute of 1080p video measured without a cache, the tempo of a three-minute song, and
// scene-tag lookups of files that have no tags (the library's search asks on every keystroke).
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "analysis/AnalysisCache.h"
#include "analysis/ClipAnalysis.h"
#include "analysis/MusicAnalysis.h"
#include "analysis/SceneTagStore.h"
#include "support/BenchFolder.h"
#include "support/BenchHome.h"
#include "support/BenchMedia.h"

namespace lumivane {
namespace {

const benchsupport::BenchHome& home = benchsupport::benchHome();

void dropCache(const std::string& path, const char* kind) {
    std::error_code ignored;
    std::filesystem::remove(analysisCacheURL(path, kind), ignored);
}

// A minute of 1080p30 H.264 with a keyframe every 2 seconds, analysed from scratch each time.
void BM_ClipAnalysis1080(benchmark::State& state) {
    const std::string& clip = benchsupport::benchMedia(
        "clip1080.mp4", {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60", "-c:v", "libx264",
                         "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "60", "-keyint_min", "60",
                         "-sc_threshold", "0"});
    if (clip.empty() || !home.ready()) {
        state.SkipWithError("no clip");
        return;
    }
    state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
    for (auto _ : state) {
        dropCache(clip, "clip");
        auto analysis = ClipAnalysis::load(clip, MediaKind::video);
        if (!analysis || analysis->samples.size() != 60) state.SkipWithError("no analysis");
        benchmark::DoNotOptimize(analysis);
    }
}
BENCHMARK(BM_ClipAnalysis1080)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A three-minute 44.1 kHz stereo AAC song: read, resampled to 22,050 Hz mono and analysed.
void BM_MusicTempo(benchmark::State& state) {
    const std::string& song = benchsupport::benchMedia(
        "song.m4a", {"-f", "lavfi", "-i",
                     "aevalsrc=0.4*sin(2*PI*110*t)*exp(-8*mod(t\\,0.5))+0.2*sin(2*PI*880*t)*exp(-30*mod(t+0.25\\,0.5)):s=44100:d=180",
                     "-ac", "2", "-c:a", "aac", "-b:a", "128k"});
    if (song.empty() || !home.ready()) {
        state.SkipWithError("no song");
        return;
    }
    for (auto _ : state) {
        dropCache(song, "beat");
        auto analysis = MusicAnalysis::load(song);
        if (!analysis) state.SkipWithError("no analysis");
        benchmark::DoNotOptimize(analysis);
    }
}
BENCHMARK(BM_MusicTempo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// tags() for 1,000 existing media files that have no tags: memory, then a cache-file miss each.
void BM_SceneTagLookup(benchmark::State& state) {
    static benchsupport::BenchFolder folder("scenes");
    static std::vector<std::string> files = [] {
        std::vector<std::string> made;
        for (int i = 0; i < 1000; ++i) {
            const auto path = folder.path() / ("clip" + std::to_string(i) + ".mov");
            std::FILE* file = std::fopen(path.c_str(), "w");
            if (file) std::fclose(file);
            made.push_back(path.string());
        }
        return made;
    }();
    SceneTagStore& store = SceneTagStore::shared();
    for (auto _ : state) {
        int found = 0;
        for (const std::string& file : files) found += store.tags(file, 0) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SceneTagLookup)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
