#pragma once

#include <stdlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "support/Clips.h"
#include "support/EventLoop.h"

namespace lumivane::testsupport {

// Dialogs answered by script: each alert takes the next queued response (Cancel when none is queued)
// and is recorded; the panels answer with what the test put there.
class ScriptedDialogs final : public EditorDialogs {
public:
    std::deque<int> responses;
    std::vector<LumivaneAlert> alerts;
    std::optional<std::filesystem::path> openAnswer;
    std::optional<std::filesystem::path> saveAnswer;
    std::vector<std::string> saveSuggestions;
    std::vector<std::filesystem::path> importAnswer;
    int activations = 0;

    int runModal(const LumivaneAlert& alert) override {
        alerts.push_back(alert);
        if (responses.empty()) return LumivaneAlert::secondButtonReturn;
        int response = responses.front();
        responses.pop_front();
        return response;
    }
    std::optional<std::filesystem::path> runOpenPanel() override { return openAnswer; }
    std::optional<std::filesystem::path> runSavePanel(const std::string& suggestedName) override {
        saveSuggestions.push_back(suggestedName);
        return saveAnswer;
    }
    std::vector<std::filesystem::path> runImportPanel() override { return importAnswer; }
    // Each Locate panel takes the next queued answer (cancelled when none is queued) and is recorded.
    std::deque<std::optional<std::filesystem::path>> locateAnswers;
    std::vector<LocatePanel> locatePanels;
    std::optional<std::filesystem::path> runLocatePanel(const LocatePanel& panel) override {
        locatePanels.push_back(panel);
        if (locateAnswers.empty()) return std::nullopt;
        auto answer = locateAnswers.front();
        locateAnswers.pop_front();
        return answer;
    }
    // The .cube panel's answer (cancelled when none), and how often it was shown.
    std::optional<std::filesystem::path> cubeAnswer;
    int cubePanels = 0;
    std::optional<std::filesystem::path> runCubePanel() override {
        ++cubePanels;
        return cubeAnswer;
    }
    // The folder panel answers folderAnswer; each start folder is recorded.
    std::optional<std::filesystem::path> folderAnswer;
    std::vector<std::filesystem::path> folderStarts;
    std::optional<std::filesystem::path> runFolderPanel(const std::filesystem::path& start) override {
        folderStarts.push_back(start);
        return folderAnswer;
    }
    void activateApplication() override { ++activations; }
};

// Counts the emissions of one signal.
class SignalCount {
public:
    template <class Sender, class Signal>
    SignalCount(Sender* sender, Signal signal) : connection_(QObject::connect(sender, signal, [this] { ++count_; })) {}
    ~SignalCount() { QObject::disconnect(connection_); }
    SignalCount(const SignalCount&) = delete;
    SignalCount& operator=(const SignalCount&) = delete;
    int count() const { return count_; }

private:
    int count_ = 0;
    QMetaObject::Connection connection_;
};

// An editor on a home folder, preference file, dialogs and clocks of the test's own. The host clock
// and the wall clock only move when the test moves them.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("LUMIVANE_HOME", home.path().c_str(), 1);
        prefs = std::make_unique<Preferences>(home / "preferences.json");
    }

    std::unique_ptr<EditorModel> makeEditor(std::vector<std::string> arguments = {"lumivane"},
                                            EditorSetup setup = {}) {
        setup.preferences = prefs.get();
        setup.dialogs = dialogs;
        setup.arguments = std::move(arguments);
        setup.hostTime = [this] { return hostSeconds; };
        setup.now = [this] { return Date{wallSeconds}; };
        return std::make_unique<EditorModel>(std::move(setup));
    }

    // Runs the event loop until the condition holds or the time is up; whether it held.
    static bool runUntil(const std::function<bool()>& condition, int milliseconds = 60000) {
        return spinUntil(condition, milliseconds, 5);
    }
    static void runFor(int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    TempFolder home;
    std::unique_ptr<Preferences> prefs;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    double hostSeconds = 1000;
    double wallSeconds = 700000000;
};

// A video clip on the track.
inline Clip clipOn(const Uuid& track, double start, double duration, std::optional<Uuid> asset = std::nullopt) {
    return clipOn(track, ClipKind::video, start, duration, asset);
}

inline MediaAsset assetAt(const std::string& path) {
    MediaAsset a;
    a.id = Uuid::random();
    a.path = path;
    a.name = std::filesystem::path(path).stem().string();
    a.kind = MediaKind::video;
    a.endSecond = 10;
    a.width = 1920;
    a.height = 1080;
    a.fps = 25;
    return a;
}

// A project with one video clip of the given length on V1.
inline Project projectWithClip(double length = 10) {
    Project p;
    p.clips.push_back(clipOn(p.videoTracks[0].id, 0, length));
    return p;
}

}  // namespace lumivane::testsupport
