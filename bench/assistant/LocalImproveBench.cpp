// The improver on a long edit: 2,000 clips over 200 analysed media, a six-minute song and four effect
// files, as the Local run asks for it on the main thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "assistant/LocalImprover.h"
#include "support/SampleProject.h"

namespace lumivane {
namespace {

// Builds one synthetic project with made-up analyses, beats and gains, then times
// LocalImprover::improve on it under four recipes. makeInputs fills the whole Inputs once, and
// every run reads that same constant copy, so the recipe alone differs between cases. The plan
// that comes back is then scheduled a second time with the benchmark's timer paused, to report the
// scheduling cost as a counter of its own.
struct Inputs {
    Project project;
    LocalImprover::Analyses analyses;
    MusicAnalysis music;
    MediaAsset song;
    std::map<Uuid, double> gains;
};

Inputs makeInputs() {
    Inputs in;
    in.project = benchsupport::sampleProject(2000);
    // A xorshift generator: the state must not start at zero, or it would stay zero. The top 53
    // bits divided by 2^53 give a double from 0 up to but not including 1, and the fixed start
    // repeats the same sequence on every run.
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    // Runs before the song and the effects join the assets, so those get no clip analysis.
    for (const MediaAsset& a : in.project.assets) {
        ClipAnalysis analysis;
        analysis.endSecond = a.endSecond;
        // At least 0.25 s between samples and about 61 samples at most: a 12 s file gets 49 at
        // 0.25 s, a 60 s file 61 at 1 s.
        const double step = std::max(0.25, a.endSecond / 60);
        for (double t = 0; t <= a.endSecond; t += step) {
            ClipAnalysis::Sample s;
            s.time = t;
            s.luma = 0.2 + 0.6 * next();
            s.sharpness = 5 + 400 * next();
            s.motion = 0.1 * next();
            s.color = 1.2 * next();
            analysis.samples.push_back(s);
        }
        in.analyses.emplace(a.id, analysis);
    }
    in.song.id = Uuid::random();
    in.song.name = "song";
    in.song.kind = MediaKind::audio;
    in.song.endSecond = 360;
    in.project.assets.push_back(in.song);
    in.music.duration = 360;
    in.music.bpm = 120;
    // 720 beats at 0.5 s run from 0 to 359.5, which agrees with 120 bpm over 360 s.
    for (int i = 0; i < 720; ++i) in.music.beats.push_back(i * 0.5);
    for (const char* name : {"whoosh", "swish", "hit", "click"}) {
        MediaAsset effect;
        effect.id = Uuid::random();
        effect.name = name;
        effect.kind = MediaKind::audio;
        effect.endSecond = 0.8;
        in.project.assets.push_back(effect);
    }
    // Gains fall from -14 up to, but not reaching, -10.
    for (const Clip& c : in.project.clips)
        if (c.kind == ClipKind::audio) in.gains[c.id] = -14 + 4 * next();
    return in;
}

void BM_LocalImprove(benchmark::State& state) {
    // Static, because the library calls this function several times per case while it settles the
    // iteration count.
    static const Inputs in = makeInputs();
    LocalRecipe recipe;
    recipe.levelGains = in.gains;
    switch (state.range(0)) {
    case 0: recipe.pace = LocalRecipe::Pace::fast; break;
    case 1:
        recipe.seconds = 300;
        recipe.music = LocalRecipe::Music::add;
        recipe.soundEffects = true;
        break;
    case 2: recipe.seconds = 3000; break;
    default:
        recipe.speed = 0.5;
        recipe.look = "Warm film";
        break;
    }
    std::size_t edits = 0;
    double scheduleSeconds = 0;
    for (auto _ : state) {
        auto outcome = LocalImprover::improve(in.project, in.analyses, in.music, recipe, in.song);
        benchmark::DoNotOptimize(outcome);
        state.PauseTiming();
        if (outcome) {
            std::vector<MagicEdit> list;
            for (const MagicTask& task : outcome->plan.tasks) list.push_back(task.edit);
            edits = list.size();
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(MagicPlan::schedule(in.project, list));
            // Overwritten each time, so schedule_ms is the last iteration's figure and not a mean.
            // Without an outcome both counters keep their earlier values, zero at first.
            scheduleSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.ResumeTiming();
    }
    state.counters["edits"] = static_cast<double>(edits);
    state.counters["schedule_ms"] = scheduleSeconds * 1000;
}
// 0 fast, 1 300 s with music and effects, 2 lengthening to 3,000 s, 3 speed 0.5 with a look.
// Targets, one thread, plan included: 40, 40, 15 ms for the first three.
BENCHMARK(BM_LocalImprove)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
