#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/LumivaneAlert.h"

namespace lumivane {

// What the editor asks of the windowing side: its alert, the open, save and import panels, and
// bringing the application to the front. The program uses QtEditorDialogs; tests answer with
// their own.
//
// Thread contract: main thread only; each call returns once the person has answered.
class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;

    // Shows the alert modally; the response of the chosen button (LumivaneAlert::firstButtonReturn
    // and on). Without a way to ask, the answer is the "Cancel" button's.
    virtual int runModal(const LumivaneAlert& alert) = 0;

    // One existing project file (".lumi" or ".vantrix"); none when cancelled.
    virtual std::optional<std::filesystem::path> runOpenPanel() = 0;
    // Where to save a project, the name field holding suggestedName; the path ends in ".lumi".
    // None when cancelled.
    virtual std::optional<std::filesystem::path> runSavePanel(const std::string& suggestedName) = 0;
    // Media files to import, in the order chosen; empty when cancelled.
    virtual std::vector<std::filesystem::path> runImportPanel() = 0;

    virtual void activateApplication() = 0;
};

}  // namespace lumivane
