// The keyboard dispatcher on a shown window, and the menus' refresh after a commit on a long timeline.
#include <stdlib.h>

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/AppMenus.h"
#include "app/MainWindow.h"
#include "app/ShortcutDispatcher.h"
#include "editor/EditorModel.h"
#include "platform/prefs/Preferences.h"
#include "settings/ShortcutStore.h"
#include "support/BenchFolder.h"
#include "support/WidgetBenchMain.h"
#include "support/SampleProject.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

const fs::path& benchFolder() {
    static const benchsupport::BenchFolder folder("lumivane-app-bench");
    return folder.path();
}

// The shell of the program around an editor: the main window shown and active, its menus and the
// keyboard dispatcher.
struct Shell {
    explicit Shell(Project project, const std::string& name) : prefs(benchFolder() / (name + ".json")), keys(prefs) {
        EditorSetup setup;
        setup.preferences = &prefs;
        setup.arguments = std::vector<std::string>{"lumivane"};
        setup.hostTime = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
        editor = std::make_unique<EditorModel>(std::move(setup));
        editor->load(std::move(project), std::nullopt, false);
        window = std::make_unique<MainWindow>(prefs);
        menus = std::make_unique<AppMenus>(*window->menuBar(), *window, *editor, keys, AppMenus::Shell{});
        dispatcher = std::make_unique<ShortcutDispatcher>(
            *editor, keys, ShortcutDispatcher::Hooks{[this] { return window->timelinePane(); }, {}});
        dispatcher->install();
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get())) std::fprintf(stderr, "the window did not become active\n");
        window->timelinePane()->setFocus();
        QCoreApplication::processEvents();
    }
    ~Shell() {
        dispatcher.reset();
        menus.reset();
        window.reset();
    }

    Preferences prefs;
    ShortcutStore keys;
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<AppMenus> menus;
    std::unique_ptr<ShortcutDispatcher> dispatcher;
};

// "m" (Add Marker, carried out by the dispatcher) and Ctrl+K (Split at Playhead, through its menu key),
// each a whole press and release delivered as the window system would; both find nothing to change after
// the first marker. The time is per key.
void BM_ShortcutDispatch(benchmark::State& state) {
    Shell shell(Project(), "dispatch");
    QWidget* pane = shell.window->timelinePane();
    QTest::keyClick(pane, Qt::Key_M);  // the one marker
    for (auto _ : state) {
        QTest::keyClick(pane, Qt::Key_M);
        QTest::keyClick(pane, Qt::Key_K, Qt::ControlModifier);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["per_key_us"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    if (!shell.editor->project().markers || shell.editor->project().markers->size() != 1)
        state.SkipWithError("a key did not act once");
}
BENCHMARK(BM_ShortcutDispatch)->Unit(benchmark::kMicrosecond);

// After a commit on n clips (ten of them selected): the entries of the menus a commit refreshes (Edit,
// Clip and Mark) built again and applied to their QActions.
void BM_MenuRefresh(benchmark::State& state) {
    Shell shell(benchsupport::sampleProject(static_cast<int>(state.range(0)), (benchFolder() / "Footage").string()),
                "refresh");
    EditorModel& editor = *shell.editor;
    UuidSet picked;
    for (std::size_t i = 0; i < 10; ++i) picked.insert(editor.project().clips[i * 40].id);
    editor.select(picked);
    editor.seek(30);
    std::size_t step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t index = (step++ * 7) % editor.project().clips.size();
        editor.commit([&](Project& p) { p.clips.edit(index).gainDB -= 0.5; });
        state.ResumeTiming();
        for (const AppMenus::Menu menu : {AppMenus::Menu::edit, AppMenus::Menu::clip, AppMenus::Menu::mark})
            shell.menus->refresh(menu);
    }
}
BENCHMARK(BM_MenuRefresh)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) { return lumivane::benchsupport::runWidgetBenchmarks(argc, argv, lumivane::benchFolder()); }
