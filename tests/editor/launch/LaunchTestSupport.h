#pragma once

#include <QTimer>

#include <algorithm>
#include <fstream>
#include <iterator>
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
#include "support/MediaFixtures.h"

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

    // Runs the event loop until the routine has ended, no import runs and no check goes on beside the
    // chain (an import's completion may start one).
    static bool untilChecksEnded(EditorModel& editor, int milliseconds = 120000) {
        return runUntil(
            [&] {
                const LaunchRoutine& routine = *editor.launchRoutine();
                return routine.finished() && editor.importCount() == 0 && !routine.spawnedRunning();
            },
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

// A launch test whose suite shares one folder of media fixtures.
class LaunchMediaTest : public LaunchTest {
protected:
    static void SetUpTestSuite() { fixtures = new MediaFixtures; }
    static void TearDownTestSuite() {
        delete fixtures;
        fixtures = nullptr;
    }
    static inline MediaFixtures* fixtures = nullptr;

    // A picture (320 × 180, 30 fps) with sound, of the given length.
    static std::filesystem::path movie(double seconds) {
        return fixtures->get("talk" + std::to_string(seconds) + ".mp4",
                             joined(videoInput("testsrc2", 320, 180, 30, seconds), sineInput(48000, seconds),
                                    h264Options(), aacOptions(), Arguments{"-shortest"}));
    }

    // A project on a 1920 × 1080 canvas of one movie() of that length: its picture on V1, its sound on A1.
    static Project movieProject(double seconds) {
        Project project;
        MediaAsset media = assetAt(movie(seconds).string());
        media.endSecond = seconds;
        media.width = 320;
        media.height = 180;
        media.fps = 30;
        media.hasAudio = true;
        project.assets.push_back(media);
        project.clips.push_back(clipOn(project.videoTracks[0].id, 0, seconds, media.id));
        project.clips.push_back(clipOn(project.audioTracks[0].id, ClipKind::audio, 0, seconds, media.id));
        return project;
    }

    // A project file without clips in the test's home; with `tracks` off it has no track at all.
    std::filesystem::path emptyProject(bool tracks = true) {
        Project project;
        if (!tracks) project.videoTracks = project.audioTracks = SharedList<Track>{};
        const auto file = home / (tracks ? "Empty.lumi" : "Trackless.lumi");
        EXPECT_TRUE(writeProjectFile(file, project, SavedDocument::Style::document).ok());
        return file;
    }
};

inline std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace lumivane::testsupport
