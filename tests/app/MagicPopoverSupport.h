#pragma once

#include <sys/stat.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MagicPopoverWindow.h"
#include "app/magic/MagicPopover.h"
#include "assistant/session/SessionTestSupport.h"
#include "support/TimelineSketch.h"

namespace lumivane::testsupport {

inline MainTask<std::optional<std::string>> answered(std::optional<std::string> reason) { co_return reason; }

// A popover on a session of its own (SessionFixture: its home, "home", gets the agents' programs and
// registrations the test wants), on the given project. The model on
// this computer answers `localReason` (none: usable) at once; the agent runs the popover starts are kept
// in `started`, the Local hook's requests in `hooked`, the closes counted.
struct PopoverFixture : SessionFixture {
    std::unique_ptr<MagicPopover> popover;
    std::optional<std::string> localReason;
    struct Start {
        QString request;
        MagicAgentKind kind;
        QString promptThen;  // the session's prompt when the run started
    };
    std::vector<Start> started;
    struct Hooked {
        QString request;
        QString promptThen;
        std::size_t historyThen;
        std::vector<MagicMention::Picked> picks;
    };
    std::vector<Hooked> hooked;
    std::vector<std::filesystem::path> startedApps;
    int closes = 0;

    explicit PopoverFixture(Project project = {}, std::vector<std::string> arguments = {"lumivane"})
        : SessionFixture(std::move(arguments)) {
        connect->openInClaude = false;
        editor->load(std::move(project), std::nullopt, false);
        MagicPopover::localRequestHook() = [this](const QString& request,
                                                  const std::vector<MagicMention::Picked>& picks, EditorModel& model) {
            const auto& history = model.project().magicHistory;
            hooked.push_back({request, session->prompt(), history ? history->size() : 0, picks});
        };
    }

    ~PopoverFixture() {
        popover.reset();
        MagicPopover::localRequestHook() = {};
    }

    MagicPopover::Options options() {
        MagicPopover::Options made;
        made.localOffNow = [this] { return localReason; };
        made.localProbe = [this] { return answered(localReason); };
        made.schedule = [this](std::chrono::milliseconds delay, std::function<void()> step) {
            steps.emplace_back(delay, std::move(step));
        };
        made.startApp = [this](const std::filesystem::path& program) { startedApps.push_back(program); };
        made.startAgent = [this](const QString& request, MagicAgentKind kind, EditorModel&) {
            started.push_back({request, kind, session->prompt()});
        };
        return made;
    }
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> steps;

    // Makes (or makes again: a new opening) the popover, shown; with the fixture's options unless given.
    MagicPopover& open() { return open(options()); }
    MagicPopover& open(MagicPopover::Options given) {
        popover.reset();
        popover = std::make_unique<MagicPopover>(*editor, *session, *connect, *server, [this] {
            ++closes;
            session->setAsking(false);
        }, std::move(given));
        session->setAsking(true);
        popover->show();
        QCoreApplication::processEvents();
        return *popover;
    }

    void program(const std::string& name) const {
        const auto target = home / ".local" / "bin" / name;
        std::ofstream(target) << "#!/bin/sh\nexit 0\n";
        ::chmod(target.c_str(), 0755);
    }
    // Claude Code with its tool, registered.
    void claudeCodeConnected() const {
        program("claude");
        registerClaudeCode();
    }
    void codexConnected(bool tool = true) const {
        if (tool) program("codex");
        write(".codex/config.toml", "[mcp_servers.lumivane]\ncommand = \"lumivane-mcp\"\n");
    }
    void refresh() {
        connect->refresh();
        QCoreApplication::processEvents();
    }
};

// The popover window of the fixture's session, under a Magic button on a shown 600 × 60 toolbar.
struct PopoverOnToolbar {
    QWidget toolbar;
    QWidget button{&toolbar};
    std::unique_ptr<MagicPopoverWindow> window;

    explicit PopoverOnToolbar(PopoverFixture& f) {
        toolbar.resize(600, 60);
        button.setGeometry(300, 20, 80, 26);
        toolbar.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&toolbar));
        window = std::make_unique<MagicPopoverWindow>(*f.editor, *f.session, *f.connect, *f.server,
                                                      [this] { return &button; }, f.options());
    }
};

// A project with one audio clip, and one with a video clip too.
inline Project audioOnlyProject() {
    TimelineSketch s;
    s.clip(s.sound("Song", 20), s.a(1), 0, 10);
    return s.project;
}

inline Project videoProject() {
    TimelineSketch s;
    s.clip(s.sound("Song", 20), s.a(1), 0, 10);
    s.clip(s.video("Beach", 12), s.v(1), 0, 8);
    return s.project;
}

}  // namespace lumivane::testsupport
