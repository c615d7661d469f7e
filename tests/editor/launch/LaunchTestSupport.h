#pragma once

#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorTestSupport.h"
#include "editor/launch/LaunchHooks.h"
#include "editor/launch/LaunchRoutine.h"
#include "platform/files/ProjectFile.h"
#include "playback/PlaybackEngine.h"
#include "settings/ThemeStore.h"

namespace lumivane::testsupport {

// An editor that runs its launch routine with hooks of the test's own: report lines and waits are
// recorded, the process is not ended (the status is kept), waits run at a twentieth of their length, and
// the theme store is one of the test's own.
class LaunchTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        themes = std::make_unique<ThemeStore>(*prefs);
        hooks = std::make_shared<LaunchHooks>();
        hooks->timeScale = 0.05;
        hooks->themes = themes.get();
        hooks->report = [this](const std::string& text) { lines.push_back(text); };
        hooks->waited = [this](double seconds) { waits.push_back(seconds); };
        hooks->exit = [this](int status) { exitStatus = status; };
    }

    // A project file of one video clip of `length` seconds at `fps`, in the test's home.
    std::filesystem::path projectFile(double length = 10, double fps = 30, const std::string& name = "Scripted.lumi") {
        Project project = projectWithClip(length);
        project.fps = fps;
        const auto file = home / name;
        EXPECT_TRUE(writeProjectFile(file, project, SavedDocument::Style::document).ok());
        return file;
    }

    std::unique_ptr<EditorModel> launch(std::vector<std::string> arguments) {
        EditorSetup setup;
        setup.launch = hooks;
        return makeEditor(std::move(arguments), std::move(setup));
    }

    // Runs the event loop until the routine has ended (or a check ended the process).
    static bool untilLaunched(EditorModel& editor, int milliseconds = 20000) {
        return runUntil([&] { return editor.launchRoutine()->finished() || editor.launchRoutine()->ended(); },
                        milliseconds);
    }

    bool waitedFor(double seconds) const { return std::find(waits.begin(), waits.end(), seconds) != waits.end(); }

    // The viewer's display refresh, 60 times a second, as the viewer would drive it: the newest frame is
    // taken for display, then the editor ticks.
    void tickAt60Hz(EditorModel& editor) {
        ticker = std::make_unique<QTimer>();
        ticker->setTimerType(Qt::PreciseTimer);
        QObject::connect(ticker.get(), &QTimer::timeout, [&editor] {
            editor.engine().frameForDisplay();
            editor.tick();
        });
        ticker->start(16);
    }

    std::unique_ptr<ThemeStore> themes;
    std::shared_ptr<LaunchHooks> hooks;
    std::vector<std::string> lines;
    std::vector<double> waits;
    std::optional<int> exitStatus;
    std::unique_ptr<QTimer> ticker;
};

}  // namespace lumivane::testsupport
