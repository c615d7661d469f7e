// Key lookups in the shortcut store, and a theme switch on a window full of chrome views.
#include <stdlib.h>

#include <QApplication>
#include <QGridLayout>
#include <QWidget>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/prefs/Preferences.h"
#include "settings/Glyph.h"
#include "settings/Hairline.h"
#include "settings/IconButton.h"
#include "settings/PillButton.h"
#include "settings/ShortcutStore.h"
#include "settings/ThemeStore.h"
#include "support/BenchFolder.h"
#include "support/RunBenchmarks.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

const fs::path& benchFolder() {
    static const benchsupport::BenchFolder folder("lumivane-settings-bench");
    return folder.path();
}

// A store with ten of the person's changes, as after some customising.
std::unique_ptr<ShortcutStore> customisedStore(Preferences& preferences) {
    auto store = std::make_unique<ShortcutStore>(preferences);
    store->restoreDefaults();
    using A = ShortcutAction;
    store->assign({"j", true}, A::split);
    store->assign({"b"}, A::cutTool);
    store->assign({"p", false, true}, A::addMarker);
    store->assign({"u", true, true}, A::undo);
    store->setCombos(A::snapping, {});
    store->setCombos(A::skimming, {{"k", false, false, true}, {"y"}});
    store->assign({"g", true}, A::addDissolve);
    store->assign({"n", false, false, false, true}, A::new_);
    store->assign({"t", false, true}, A::addText);
    store->assign({"e", true, false, true}, A::export_);
    return store;
}

// What a key dispatcher and a menu refresh ask for: one call per iteration, over keys that are bound
// late in case order, bound early, and not bound at all (the longest scans).
void BM_ShortcutLookup(benchmark::State& state) {
    Preferences preferences(benchFolder() / "shortcuts.json");
    auto store = customisedStore(preferences);
    const std::array<KeyCombo, 6> keys{
        {{"s", false, true}, {"x"}, {"j", true}, {"n", true}, {"\\"}, {"q", true, true, true, true}}};
    const auto& actions = allShortcutActions();
    std::size_t i = 0;
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const KeyCombo& key = keys[i % keys.size()];
        if (which == 0)
            benchmark::DoNotOptimize(store->action(key));
        else if (which == 1)
            benchmark::DoNotOptimize(store->isPlainMenuKey(key));
        else
            benchmark::DoNotOptimize(store->keyboardShortcut(actions[i % actions.size()]));
        ++i;
    }
    state.SetLabel(which == 0 ? "action" : which == 1 ? "isPlainMenuKey" : "keyboardShortcut");
}
BENCHMARK(BM_ShortcutLookup)->DenseRange(0, 2)->Unit(benchmark::kNanosecond);

// A view that counts its repaints.
template <class View>
class Counted : public View {
public:
    using View::View;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        View::paintEvent(event);
    }
};

// Dark to light (and back, alternately) on a shown window of 300 chrome views, until every view has
// painted itself in the new theme.
void BM_ThemeSwitch(benchmark::State& state) {
    Preferences preferences(benchFolder() / "themes.json");
    ThemeStore store(preferences);
    store.setTheme(AppTheme::dark);

    QWidget window;
    auto* grid = new QGridLayout(&window);
    std::vector<std::function<int()>> paintCounts;
    const auto add = [&](auto* view, int index) {
        grid->addWidget(view, index / 20, index % 20);
        paintCounts.push_back([view] { return view->paints; });
    };
    const char* symbols[] = {"scissors", "play.fill", "trash", "eye", "sparkles"};
    for (int i = 0; i < 300; ++i) {
        switch (i % 4) {
        case 0: add(new Counted<IconButton>(symbols[i % 5], 28, "Tool"), i); break;
        case 1: add(new Counted<PillButton>("Export", i % 8 == 1), i); break;
        case 2: add(new Counted<Hairline>(i % 3 == 0, i % 6 == 0), i); break;
        default: add(new Counted<Glyph>(symbols[i % 5], 14), i); break;
        }
    }
    window.resize(1600, 900);
    window.show();
    QCoreApplication::processEvents();

    bool light = false;
    std::vector<int> before(paintCounts.size());
    const auto switchTheme = [&] {
        for (std::size_t v = 0; v < paintCounts.size(); ++v) before[v] = paintCounts[v]();
        light = !light;
        store.setTheme(light ? AppTheme::light : AppTheme::dark);
        for (std::size_t v = 0; v < paintCounts.size(); ++v)
            while (paintCounts[v]() == before[v]) QCoreApplication::processEvents();
    };
    // The first switch also puts the application on its style and loads the fonts.
    switchTheme();
    switchTheme();
    for (auto _ : state) switchTheme();
    state.counters["views"] = static_cast<double>(paintCounts.size());
}
BENCHMARK(BM_ThemeSwitch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
    if (lumivane::benchFolder().empty()) return 1;
    ::setenv("LUMIVANE_HOME", lumivane::benchFolder().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LUMIVANE_APPEARANCE", "dark", 0);
    QApplication app(argc, argv);  // a shown window of views
    return lumivane::benchsupport::runBenchmarks(argc, argv);
}
