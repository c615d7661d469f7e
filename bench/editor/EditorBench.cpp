// The editor's commit path, the memory its undo history holds, and opening and saving a document, on a
// project of 2,000 clips.
#include <malloc.h>
#include <stdlib.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "editor/EditorModel.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"
#include "support/SampleProject.h"

namespace {

// The bytes held by live allocations, to tell what the undo history keeps.
std::atomic<long long> liveBytes{0};

}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace lumivane {
namespace {

namespace fs = std::filesystem;

// Every file of the run lives here, LUMIVANE_HOME included; removed at exit. Empty when it couldn't be
// made, and then main runs nothing.
const fs::path& benchFolder() {
    static const benchsupport::BenchFolder folder("lumivane-editor-bench");
    return folder.path();
}

std::unique_ptr<EditorModel> makeEditor(Preferences& prefs) {
    EditorSetup setup;
    setup.preferences = &prefs;
    setup.arguments = std::vector<std::string>{"lumivane"};
    // A clock of our own keeps the player on a silent output: nothing here is heard.
    setup.hostTime = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    return std::make_unique<EditorModel>(std::move(setup));
}

// One commit that changes one clip: normalise, compare, push the undo step, publish.
void BM_Commit(benchmark::State& state) {
    Preferences prefs(benchFolder() / "commit.json");
    auto editor = makeEditor(prefs);
    editor->load(benchsupport::sampleProject(static_cast<int>(state.range(0)), (benchFolder() / "Footage").string()), std::nullopt, false);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t index = (i++ * 7) % editor->project().clips.size();
        editor->commit([&](Project& p) { p.clips.edit(index).gainDB -= 0.5; });
    }
    state.counters["undo"] = static_cast<double>(editor->history().undoStack().size());
}
BENCHMARK(BM_Commit)->Arg(2000)->Unit(benchmark::kMicrosecond);

// 200 one-clip commits; reports the bytes the history holds afterwards.
void BM_UndoMemory(benchmark::State& state) {
    Preferences prefs(benchFolder() / "undo.json");
    const Project project = benchsupport::sampleProject(static_cast<int>(state.range(0)), (benchFolder() / "Footage").string());
    long long held = 0;
    for (auto _ : state) {
        auto editor = makeEditor(prefs);
        editor->load(project, std::nullopt, false);
        const long long before = liveBytes.load();
        for (std::size_t step = 0; step < 200; ++step)
            editor->commit([&](Project& p) { p.clips.edit(step * 10 % p.clips.size()).gainDB -= 1; });
        held = liveBytes.load() - before;
        benchmark::DoNotOptimize(editor->history().undoStack().size());
    }
    state.counters["undo_MB"] = static_cast<double>(held) / (1024.0 * 1024.0);
    state.counters["per_step_KB"] = static_cast<double>(held) / 200 / 1024.0;
}
BENCHMARK(BM_UndoMemory)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SaveDocument(benchmark::State& state) {
    Preferences prefs(benchFolder() / "save.json");
    auto editor = makeEditor(prefs);
    editor->load(benchsupport::sampleProject(static_cast<int>(state.range(0)), (benchFolder() / "Footage").string()), std::nullopt, false);
    const fs::path file = benchFolder() / "Save.lumi";
    for (auto _ : state) {
        editor->setIsDirty(true);
        if (!editor->saveTo(file).ok()) state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveDocument)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state) {
    Preferences prefs(benchFolder() / "open.json");
    auto editor = makeEditor(prefs);
    editor->load(benchsupport::sampleProject(static_cast<int>(state.range(0)), (benchFolder() / "Footage").string()), std::nullopt, false);
    const fs::path file = benchFolder() / "Open.lumi";
    if (!editor->saveTo(file).ok()) state.SkipWithError("the save failed");
    for (auto _ : state) {
        editor->open(file);
        if (editor->importError()) state.SkipWithError("the open failed");
    }
    state.counters["clips"] = static_cast<double>(editor->project().clips.size());
}
BENCHMARK(BM_OpenDocument)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
    if (lumivane::benchFolder().empty()) return 1;
    ::setenv("LUMIVANE_HOME", lumivane::benchFolder().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
