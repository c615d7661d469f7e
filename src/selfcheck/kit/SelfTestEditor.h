#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorDialogs.h"

namespace lumivane {

class AudioDevice;
class EditorModel;
class Preferences;

// Nothing is played to anyone: one silent output for every self-test editor and player of the process,
// made on first use, so that no sound server is asked for a device and nothing waits for an output of its
// own. Main thread.
std::shared_ptr<AudioDevice> selfTestOutput();

// What the self-test's editors answer in place of a person. Self-checks run offscreen, where a modal
// window would wait for ever, so nothing here opens one: an alert gets its "Cancel" answer (one past the
// last button when it has none) and every panel is cancelled. Main thread.
class SelfTestDialogs final : public EditorDialogs {
public:
    int runModal(const LumivaneAlert& alert) override;
    std::optional<std::filesystem::path> runOpenPanel() override { return std::nullopt; }
    std::optional<std::filesystem::path> runSavePanel(const std::string&) override { return std::nullopt; }
    std::vector<std::filesystem::path> runImportPanel() override { return {}; }
    std::optional<std::filesystem::path> runLocatePanel(const LocatePanel&) override { return std::nullopt; }
    void activateApplication() override {}
};

// A new editor for one self-test group: the default new project, its own media store and view state, no
// launch routine, no autosave, a silent sound output, the program's preferences (a self-check's private home), and
// SelfTestDialogs. It never follows the application state, so nothing reloads its files behind the
// group's back. The group drops it before its line. Main thread.
std::unique_ptr<EditorModel> makeSelfTestEditor();
// The same reading and writing the given preferences in place of the program's (which must outlive it).
std::unique_ptr<EditorModel> makeSelfTestEditor(Preferences& preferences);

}  // namespace lumivane
