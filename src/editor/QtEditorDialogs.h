#pragma once

#include "editor/EditorDialogs.h"

namespace lumivane {

// The editor's dialogs as Qt shows them: the program's AlertWindow for the alert, QFileDialog for the
// panels. Without a QApplication (a headless run) nothing is shown: the alert answers "Cancel" and the
// panels answer as cancelled.
//
// Thread contract: main thread only.
class QtEditorDialogs final : public EditorDialogs {
public:
    int runModal(const LumivaneAlert& alert) override;
    std::optional<std::filesystem::path> runOpenPanel() override;
    std::optional<std::filesystem::path> runSavePanel(const std::string& suggestedName) override;
    std::vector<std::filesystem::path> runImportPanel() override;
    std::optional<std::filesystem::path> runLocatePanel(const LocatePanel& panel) override;
    std::optional<std::filesystem::path> runCubePanel() override;
    std::optional<std::filesystem::path> runFolderPanel(const std::filesystem::path& start) override;
    void activateApplication() override;
};

}  // namespace lumivane
