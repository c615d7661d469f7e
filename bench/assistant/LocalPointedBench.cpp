// Pointed requests on a long edit (2000 clips, 50 of them selected), planned with their schedule as the
// popover asks for them on the main thread. Targets: 10 ms for each planned request; 0.5 ms for a request
// aimed at nothing, which every Local request that reaches the edit run pays first.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "assistant/LocalPointed.h"
#include "support/SampleProject.h"

namespace lumivane {
namespace {

struct Setup {
    Project project = benchsupport::sampleProject(2000);
    MagicPointers pointers;
    LocalRecipe recipe;
    QString request;
};

Setup setup(const char* request) {
    Setup s;
    s.request = QString::fromUtf8(request);
    s.pointers.playhead = 601.2;
    for (const Clip& c : s.project.clips)
        if (c.kind == ClipKind::video && s.pointers.selected.size() < 50) s.pointers.selected.push_back(c.id);
    return s;
}

void run(benchmark::State& state, const Setup& s) {
    std::size_t tasks = 0;
    for (auto _ : state) {
        const std::optional<LocalPointed::Outcome> outcome =
            LocalPointed::run(s.request, s.recipe, s.pointers, s.project);
        tasks = outcome && outcome->plan ? outcome->plan->tasks.size() : 0;
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["tasks"] = static_cast<double>(tasks);
}

// The first and the last shot of V1, named by their labels.
void BM_LocalPointed_Swap(benchmark::State& state) {
    Setup s = setup("");
    std::vector<MagicMention::ClipLabel> v1;
    for (const MagicMention::ClipLabel& l : MagicMention::clipLabels(s.project))
        if (l.track == QStringLiteral("V1") && l.kind == ClipKind::video) v1.push_back(l);
    s.request = QStringLiteral("swap @clip:") + v1.front().name + QStringLiteral(" and @clip:") + v1.back().name;
    run(state, s);
}

void BM_LocalPointed_RemoveRange(benchmark::State& state) { run(state, setup("remove between 0:30 and 0:40")); }

void BM_LocalPointed_SelectionSpeed(benchmark::State& state) {
    Setup s = setup("speed up the selected clips");
    s.recipe.speed = 2;
    run(state, s);
}

void BM_LocalPointed_Split(benchmark::State& state) { run(state, setup("split at @playhead")); }

void BM_LocalPointed_AddAtPlayhead(benchmark::State& state) {
    Setup s = setup("add the dog at the playhead");
    MediaAsset dog;
    dog.id = Uuid::random();
    dog.name = "Dog";
    dog.endSecond = 40;
    dog.hasAudio = true;
    s.project.assets.push_back(dog);
    s.recipe.shown = {dog.id};
    s.recipe.asked = "dog";
    run(state, s);
}

void BM_LocalPointed_AimedAtNothing(benchmark::State& state) { run(state, setup("make it warmer and a bit shorter")); }

BENCHMARK(BM_LocalPointed_Swap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalPointed_RemoveRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalPointed_SelectionSpeed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalPointed_Split)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalPointed_AddAtPlayhead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalPointed_AimedAtNothing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane
