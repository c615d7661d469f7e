// The settings window: opening it on Shortcuts, one typed character in the shortcut search, and the
// rebuild after the resolved theme changes.
#include <QApplication>
#include <QLineEdit>

#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "agents/AgentConnect.h"
#include "agents/MCPServer.h"
#include "platform/prefs/Preferences.h"
#include "settings/ShortcutStore.h"
#include "settings/ThemeStore.h"
#include "settings/Updates.h"
#include "settings/window/SettingsWindow.h"
#include "settings/window/ShortcutSettings.h"
#include "support/BenchFolder.h"

namespace lumivane {
namespace {

// What the window works on, in a folder of the benchmark's own: no updater, no listener, no agent apps.
struct Parts {
    benchsupport::BenchFolder folder{"lumivane-settings-window-bench"};
    Preferences preferences{folder.path() / "preferences.json"};
    ThemeStore themes{preferences};
    ShortcutStore shortcuts{preferences};
    std::unique_ptr<MCPServer> server;
    std::unique_ptr<AgentConnect> connect;
    std::unique_ptr<Updates> updates;

    Parts() {
        MCPServer::Options serverOptions;
        serverOptions.preferences = &preferences;
        serverOptions.writesPortFile = false;
        server = std::make_unique<MCPServer>(serverOptions);
        AgentPaths paths;
        paths.home = folder.path() / "home";
        paths.agentFolder = folder.path() / "Agents";
        paths.systemBinFolders.clear();
        paths.systemApplicationFolders.clear();
        AgentConnect::Options connectOptions;
        connectOptions.preferences = &preferences;
        connectOptions.paths = paths;
        connect = std::make_unique<AgentConnect>(connectOptions);
        Updates::Options updateOptions;
        updateOptions.preferences = &preferences;
        updates = std::make_unique<Updates>(updateOptions);
    }
    SettingsWindowParts parts() { return {&preferences, &themes, &shortcuts, server.get(), connect.get(), updates.get()}; }
};

Parts& parts() {
    static Parts shared;
    return shared;
}

// Made, shown and painted once, on the Shortcuts tab.
void BM_SettingsOpen(benchmark::State& state) {
    Parts& p = parts();
    p.preferences.set("settingsTab", "shortcuts");
    for (auto _ : state) {
        SettingsWindow window(p.parts());
        window.show();
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(BM_SettingsOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// One character typed into the search re-filters the 44 rows and lays the list out again.
void BM_ShortcutSearch(benchmark::State& state) {
    Parts& p = parts();
    p.preferences.set("settingsTab", "shortcuts");
    SettingsWindow window(p.parts());
    window.show();
    auto* tab = qobject_cast<ShortcutSettings*>(window.content());
    QLineEdit* search = tab->searchField();
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        search->setText(typed ? QStringLiteral("s") : QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}
BENCHMARK(BM_ShortcutSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole window made anew and painted after the resolved theme changes. The store's own part (saving
// the preference, putting the palette on the application) is left out of the timing: it is the same
// with or without the window.
void BM_SettingsRetheme(benchmark::State& state) {
    Parts& p = parts();
    SettingsWindow window(p.parts());
    window.show();
    bool light = false;
    for (auto _ : state) {
        state.PauseTiming();
        light = !light;
        const AppTheme theme = light ? AppTheme::light : AppTheme::dark;
        setActiveTheme(theme);
        QApplication::setPalette(ThemeStore::qtPalette(theme));
        state.ResumeTiming();
        emit p.themes.resolvedChanged();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(window.grab());
    }
    setActiveTheme(AppTheme::dark);
    QApplication::setPalette(ThemeStore::qtPalette(AppTheme::dark));
}
BENCHMARK(BM_SettingsRetheme)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumivane
