// A Local request's work on the main thread: the rule tests that pick its route, before its first wait
// (target: under 5 ms on a 2,000-clip project), and the completion of a model's recipe that levels 200
// audio clips from their waveforms, the "MAGIC LEVELS " line included (target: under 5 ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>
#include <memory>

#include "assistant/local/LocalCompletion.h"
#include "assistant/local/LocalRequest.h"
#include "editor/EditorModel.h"
#include "editor/EditorSetup.h"
#include "media/MediaStore.h"
#include "media/Waveform.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"
#include "support/SampleProject.h"

namespace lumivane {
namespace {

// About 400 characters that no rule claims, so that every test runs to its end.
const QString request = QString::fromUtf8(
    "Could you make a calmer version of this for my grandparents, about forty five seconds long, with the "
    "warm film look we used last summer, softer music under the talking parts, and more of the beach and "
    "the sunset near the end? Keep the bits where the kids laugh, drop the blurry shots from the car, and "
    "make the whole thing feel like an old home movie that someone found in a drawer after many years.");

void BM_LocalRouteTests(benchmark::State& state) {
    const Project project = benchsupport::sampleProject(2000);
    for (auto _ : state) {
        const LocalRouteChoice choice = localRoute(request, project);
        benchmark::DoNotOptimize(choice);
        if (choice.route != LocalRoute::model) state.SkipWithError("a rule claimed the request");
    }
}
BENCHMARK(BM_LocalRouteTests)->Unit(benchmark::kMillisecond);

// An editor in a folder of its own, the program's application object made once.
struct BenchEditor {
    benchsupport::BenchFolder folder{"lumivane-local-bench"};
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<EditorModel> editor;

    BenchEditor() {
        ::setenv("LUMIVANE_HOME", folder.path().c_str(), 1);
        static int argc = 1;
        static char name[] = "lumivane";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        prefs = std::make_unique<Preferences>(folder.path() / "preferences.json");
        EditorSetup setup;
        setup.preferences = prefs.get();
        setup.arguments = std::vector<std::string>{"lumivane"};
        setup.hostTime = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
        editor = std::make_unique<EditorModel>(std::move(setup));
    }
};

void BM_CompleteRecipeLevels(benchmark::State& state) {
    BenchEditor bench;
    EditorModel& editor = *bench.editor;
    // 400 clips: 200 audio clips, each on a file with a minute of waveform at its own level.
    const Project project = benchsupport::sampleProject(400);
    editor.load(project, std::nullopt, false);
    int k = 0;
    for (const MediaAsset& asset : project.assets) {
        auto waveform = std::make_shared<Waveform>();
        waveform->peaks.resize(12000);
        for (std::size_t i = 0; i < waveform->peaks.size(); ++i)
            waveform->peaks[i] = static_cast<float>(0.02 + 0.002 * (k % 40) + 0.01 * ((i * 7919) % 13) / 13.0);
        editor.media().waveforms[asset.id] = waveform;
        ++k;
    }
    LocalLog log;
    log.arguments = std::vector<std::string>{"lumivane", "--magic-local"};
    std::size_t written = 0;
    log.writer = [&written](const std::string& line) { written += line.size(); };
    LocalRecipe model;
    model.cannotDo = "balance the audio, add a logo";
    const QString words = QStringLiteral("balance the audio levels of every clip");
    for (auto _ : state) {
        const LocalRecipe recipe = completeLocalRecipe(model, words, editor, log);
        if (recipe.levelGains.size() != 200) state.SkipWithError("not every audio clip was measured");
        benchmark::DoNotOptimize(recipe);
    }
    state.counters["line bytes"] = static_cast<double>(written) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CompleteRecipeLevels)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
