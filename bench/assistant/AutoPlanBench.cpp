// The automatic first cut of a two-hour library, as the fresh-cut road asks for it on the main thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "assistant/AutoPlanner.h"

namespace lumivane {
namespace {

// A small fixed-seed generator, so that every run plans the same library.
struct Dice {
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    double next() {  // 0 ≤ x < 1
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
    double between(double low, double high) { return low + (high - low) * next(); }
};

MediaAsset item(MediaKind kind, double duration, int n) {
    MediaAsset m;
    m.id = Uuid::random();
    m.name = "item" + std::to_string(n);
    m.kind = kind;
    m.endSecond = duration;
    m.hasAudio = kind == MediaKind::video;
    return m;
}

ClipAnalysis::Sample measured(Dice& dice, double time) {
    ClipAnalysis::Sample s;
    s.time = time;
    s.luma = dice.between(0.1, 0.9);
    s.sharpness = dice.between(5, 400);
    s.motion = dice.between(0, 0.1);
    s.color = dice.between(0, 1.2);
    s.faces = dice.next() < 0.2 ? 1 : 0;
    return s;
}

// 450 videos of 4 to 40 s sampled as the analyser samples them (about 27,000 samples), 50 stills, nine
// in ten dated; a 4-minute song at 120 bpm (480 beats).
struct TwoHourLibrary {
    std::vector<AutoPlanner::Media> media;
    AutoPlanner::Music song;
    std::size_t samples = 0;

    TwoHourLibrary() {
        Dice dice;
        for (int n = 0; n < 500; ++n) {
            const bool still = n % 10 == 9;
            const double duration = still ? 0 : dice.between(4, 40);
            ClipAnalysis analysis;
            analysis.endSecond = still ? ClipAnalysis::stillDuration : duration;
            if (n % 10 != 3) analysis.created = 6e8 + dice.between(0, 3e7);
            if (still) {
                analysis.samples.push_back(measured(dice, 0));
            } else {
                for (double t : ClipAnalysis::sampleTimes(duration)) analysis.samples.push_back(measured(dice, t));
            }
            samples += analysis.samples.size();
            media.emplace_back(item(still ? MediaKind::image : MediaKind::video, duration, n), std::move(analysis));
        }
        MusicAnalysis music;
        music.bpm = 120;
        for (int i = 0; i < 480; ++i) {
            music.beats.push_back(0.25 + i * 0.5);
            music.energy.push_back(static_cast<float>(0.4 + 0.3 * std::sin(i / 24.0)));
        }
        music.barPhase = 1;
        music.duration = 240;
        song = {item(MediaKind::audio, 240, 500), std::move(music)};
    }
};

const TwoHourLibrary& library() {
    static const TwoHourLibrary made;
    return made;
}

// Arg 0: free mode with the song; 1: 30 shots in 60 s, no music; 2: every clip with the song.
void BM_AutoPlanFirstCut(benchmark::State& state) {
    const auto& lib = library();
    LocalRecipe recipe;
    std::optional<AutoPlanner::Music> music;
    switch (state.range(0)) {
        case 0: music = lib.song; break;
        case 1:
            recipe.shots = 30;
            recipe.seconds = 60;
            break;
        default:
            recipe.every = true;
            music = lib.song;
            break;
    }
    const Project project;
    std::size_t shots = 0;
    for (auto _ : state) {
        auto decision = AutoPlanner::plan(project, lib.media, music, 0, recipe);
        shots = decision ? decision->shots.size() : 0;
        benchmark::DoNotOptimize(decision);
    }
    state.counters["shots"] = static_cast<double>(shots);
    state.counters["samples"] = static_cast<double>(lib.samples);
}
BENCHMARK(BM_AutoPlanFirstCut)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
