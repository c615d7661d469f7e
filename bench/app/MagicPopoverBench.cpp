// The assistant's popover on a large project: making, laying out and painting it, switching tabs, building
// the History menu, and reading a long result note's marks.
//
// Targets: BM_PopoverOpen under 30 ms to open and under 8 ms per tab switch; BM_HistoryMenu under 5 ms;
// BM_NoteMarkdown under 1 ms.

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <filesystem>
#include <fstream>
#include <memory>

#include <benchmark/benchmark.h>

#include "agents/AgentConnect.h"
#include "agents/MCPServer.h"
#include "agents/MCPToolRegistry.h"
#include "app/magic/MagicMenus.h"
#include "app/magic/MagicPopover.h"
#include "app/magic/NoteMarkdown.h"
#include "assistant/MagicState.h"
#include "assistant/session/MagicAgent.h"
#include "editor/EditorModel.h"
#include "editor/EditorSetup.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"
#include "support/SampleProject.h"

namespace lumivane {
namespace {

MainTask<std::optional<std::string>> usable() { co_return std::nullopt; }

// An editor on sampleProject(2000) with 20 requests in its history, and a session whose agent apps live
// in a home of its own where Claude Code is installed and connected.
struct Popover {
    benchsupport::BenchFolder home{"lumivane-popover-bench"};
    Preferences prefs{home.path() / "prefs.json"};
    MagicState magic;
    MCPToolRegistry tools;
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<MCPServer> server;
    std::unique_ptr<AgentConnect> connect;
    std::unique_ptr<MagicAgent> session;

    Popover() {
        EditorSetup setup;
        setup.preferences = &prefs;
        setup.arguments = std::vector<std::string>{"lumivane"};
        editor = std::make_unique<EditorModel>(std::move(setup));
        editor->load(benchsupport::sampleProject(2000), std::nullopt, false);
        for (int i = 0; i < 20; ++i)
            editor->recordMagicRequest("Make a fast, punchy cut of the best moments on the beat, take " + std::to_string(i),
                                       i % 2 ? MagicAgentTab::claude : MagicAgentTab::local);
        MCPServer::Options serverOptions;
        serverOptions.preferences = &prefs;
        serverOptions.magicState = &magic;
        serverOptions.tools = &tools;
        serverOptions.arguments = std::vector<std::string>{"lumivane"};
        serverOptions.writesPortFile = false;
        server = std::make_unique<MCPServer>(std::move(serverOptions));
        AgentPaths paths;
        paths.home = home.path() / "home";
        paths.agentFolder = home.path() / "agents";
        paths.systemBinFolders.clear();
        paths.systemApplicationFolders.clear();
        AgentConnect::Options connectOptions;
        connectOptions.preferences = &prefs;
        connectOptions.tools = &tools;
        connectOptions.paths = paths;
        connectOptions.arguments = std::vector<std::string>{"lumivane", "--selftest"};
        connect = std::make_unique<AgentConnect>(std::move(connectOptions));
        MagicAgentOptions options;
        options.preferences = &prefs;
        options.connect = connect.get();
        options.server = server.get();
        options.arguments = std::vector<std::string>{"lumivane"};
        options.logWriter = [](const std::string&) {};
        options.workingFolder = home.path() / "Magic";
        options.show = MagicShowSeam{};
        session = std::make_unique<MagicAgent>(std::move(options));
        session->setTab(MagicAgentTab::local);
        // Claude Code installed and connected, so that the Claude tab shows its form.
        const auto bin = paths.home / ".local" / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "claude") << "#!/bin/sh\n";
        std::filesystem::permissions(bin / "claude", std::filesystem::perms::owner_all);
        std::ofstream(paths.home / ".claude.json") << R"({"mcpServers":{"lumivane":{}}})";
        connect->refresh();
    }

    std::unique_ptr<MagicPopover> make() {
        MagicPopover::Options options;
        options.localOffNow = [] { return std::optional<std::string>(); };
        options.localProbe = [] { return usable(); };
        return std::make_unique<MagicPopover>(*editor, *session, *connect, *server, [] {}, options);
    }
};

void paint(QWidget& widget, QImage& into) {
    QPainter painter(&into);
    widget.render(&painter);
}

// Arg 0: make the popover (Local tab), lay it out and paint it. Arg 1: switch the shown popover between
// the Local and Claude forms, laying out and painting after each switch. Arg 2: the preference write
// that each switch makes (the session stores the tab), alone.
void BM_PopoverOpen(benchmark::State& state) {
    Popover p;
    QImage canvas(400, 600, QImage::Format_ARGB32_Premultiplied);
    if (state.range(0) == 0) {
        for (auto _ : state) {
            auto popover = p.make();
            popover->adjustSize();
            paint(*popover, canvas);
            benchmark::DoNotOptimize(canvas.bits());
        }
        state.SetLabel("open");
        return;
    }
    if (state.range(0) == 2) {
        // For comparison: the tab's preference write alone, which every switch includes.
        bool local = true;
        for (auto _ : state) {
            local = !local;
            p.prefs.set("magicTab", std::string(local ? "local" : "claude"));
        }
        state.SetLabel("the \"magicTab\" write alone");
        return;
    }
    auto popover = p.make();
    popover->show();
    QCoreApplication::processEvents();
    bool local = true;
    for (auto _ : state) {
        local = !local;
        p.session->setTab(local ? MagicAgentTab::local : MagicAgentTab::claude);
        popover->adjustSize();
        paint(*popover, canvas);
        benchmark::DoNotOptimize(canvas.bits());
    }
    state.SetLabel("tab switch");
}
BENCHMARK(BM_PopoverOpen)->Arg(0)->Arg(1)->Arg(2)->ArgName("switch")->Unit(benchmark::kMillisecond);

// The History menu of 20 entries built (rows wrapped and laid out), not shown.
void BM_HistoryMenu(benchmark::State& state) {
    Popover p;
    for (auto _ : state) {
        std::unique_ptr<QMenu> menu(makeHistoryMenu(*p.editor, [](const QString&) {}));
        benchmark::DoNotOptimize(menu.get());
    }
}
BENCHMARK(BM_HistoryMenu)->Unit(benchmark::kMillisecond);

// A 4 KB note with 50 inline spans (emphasis, strong, code and links) read into rich text.
void BM_NoteMarkdown(benchmark::State& state) {
    const QString spans[] = {QStringLiteral("*soft* "), QStringLiteral("**firm** "), QStringLiteral("`clip 3` "),
                             QStringLiteral("[guide](https://example.com/guide) "), QStringLiteral("_lean_ ")};
    QString text;
    for (int i = 0; i < 50; ++i) {
        text += spans[i % 5];
        text += QStringLiteral("then the cut moves on to the next shot and keeps the beat steady, ");
        if (i % 7 == 6) text += QLatin1Char('\n');
    }
    while (text.size() < 4096) text += QStringLiteral("and so on. ");
    text.truncate(4096);
    for (auto _ : state) {
        const auto html = noteMarkdownHtml(text);
        benchmark::DoNotOptimize(html->data());
    }
    state.SetLabel(std::to_string(text.size()) + " characters");
}
BENCHMARK(BM_NoteMarkdown)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivane
