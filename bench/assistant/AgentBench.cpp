// The choreographer's plan of a first cut, the agent prompt over a big edit, and the model choices the
// chips ask for at every redraw.
//
// Targets: BM_Choreographer (60 shots with music and a title, then splitPerClip) under 5 ms;
// BM_AgentPrompt (2000 clips, 50 selected, mentions and a range) under 5 ms; BM_ModelOptions (ChatGPT,
// a 40-model cache file) under 0.5 ms a call.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "assistant/AgentModels.h"
#include "assistant/AgentPrompt.h"
#include "assistant/Choreographer.h"
#include "support/SampleProject.h"

namespace lumivane {
namespace {

// Each call draws a new random id, so no two shots share an asset even though all the names are
// the same.
MediaAsset media(MediaKind kind, double duration, bool sound) {
    MediaAsset a;
    a.id = Uuid::random();
    a.name = "clip";
    a.kind = kind;
    a.endSecond = duration;
    a.hasAudio = sound;
    return a;
}

// The decision is built once, outside the loop, so the time covers the plan and its split per clip
// but not the set-up.
void BM_Choreographer(benchmark::State& state) {
    Project project;
    EditDecision decision;
    for (int i = 0; i < 60; ++i) {
        EditDecision::Shot shot;
        shot.asset = media(i % 5 == 0 ? MediaKind::image : MediaKind::video, 30, i % 2 == 0);
        shot.source = 3;
        // Lengths cycle through seven values, from 1.5 up to 2.1 when i % 7 is 6, so neighbouring
        // shots differ in length.
        shot.duration = 1.5 + 0.1 * (i % 7);
        shot.gainDB = shot.asset.hasAudio ? -16 : 0;
        shot.exposure = i % 3 == 0 ? 0.3 : 0;
        // Shots 3, 7, 11 and on to 59 dissolve: 15 of the 60, the last one included.
        shot.dissolve = i % 4 == 3;
        decision.shots.push_back(shot);
        // The project gets the same asset, id included, that the shot carries. The music's asset
        // below goes into the decision alone.
        project.assets.push_back(shot.asset);
    }
    decision.music = EditDecision::Music{media(MediaKind::audio, 300, true), 2, 120, 1.8};
    decision.title = "Summer";
    decision.look = "Warm";
    for (auto _ : state) {
        auto plan = Choreographer::plan(project, decision);
        benchmark::DoNotOptimize(plan->splitPerClip());
    }
}
BENCHMARK(BM_Choreographer)->Unit(benchmark::kMillisecond);

void BM_AgentPrompt(benchmark::State& state) {
    const Project project = benchsupport::sampleProject(2000);
    MagicPointers pointers;
    pointers.playhead = 42;
    // Takes clips 0, 7, 14 and on to 343, so the selection is spread out instead of being one
    // unbroken run.
    for (std::size_t i = 0; i < 50 && i < project.clips.size(); ++i) pointers.selected.push_back(project.clips[i * 7].id);
    pointers.range = TimeRange{10, 60};
    // The mentions name the selection, playhead and range set above, and the written times add
    // more to resolve.
    const QString request = QStringLiteral("slow down @selected around @playhead, from 0:05 to 0:08, and trim @in-out by 2s");
    for (auto _ : state) benchmark::DoNotOptimize(AgentPrompt::prompt(request, project, pointers));
}
BENCHMARK(BM_AgentPrompt)->Unit(benchmark::kMillisecond);

void BM_ModelOptions(benchmark::State& state) {
    // The process id in the name keeps two runs at the same time out of each other's folder.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("lumivane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / ".codex");
    {
        // The stream lives in a block of its own, so it is flushed and closed before the loop asks
        // for the models.
        std::ofstream cache(home / ".codex" / "models_cache.json");
        cache << R"({"models": [)";
        for (int i = 0; i < 40; ++i) {
            const std::string slug = i == 39 ? "gpt-6-luna" : i == 20 ? "gpt-6.2-sol" : "model-" + std::to_string(i);
            // The comma goes before each entry except the first, and the raw string's line breaks
            // fall between JSON tokens, so the file stays valid JSON.
            cache << (i ? "," : "") << R"({"slug": ")" << slug << R"(", "display_name": "Model )" << i
                  << R"(", "default_reasoning_level": "medium", "supported_reasoning_levels": [{"effort": "low",
                  "description": "Fast"}, {"effort": "medium", "description": "Balanced"}, {"effort": "high",
                  "description": "Deep"}]})";
        }
        cache << "]}";
    }
    for (auto _ : state) benchmark::DoNotOptimize(AgentModels::modelOptions(MagicAgentKind::chatgpt, home));
    // Removed only after the last call, as each one is given this folder as its home.
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_ModelOptions)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane
