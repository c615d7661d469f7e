#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/LumivaneAlert.h"

namespace lumivane {

// What a Locate panel asks for: one missing file, or one missing followed folder.
struct LocatePanel {
    std::string message;     // "Locate “clip.mov”"
    std::string prompt;      // the default button's title
    std::string presetName;  // the name field's text; empty for none
    bool folders = false;    // folders only; otherwise files only (media types offered, others allowed)
    // The folder the panel opens in: the nearest one of the lost path that is still on disk, so that
    // two cards' C0001 are told apart; empty for the panel's own choice.
    std::string directory;
};

// What the editor asks of the windowing side: its alert, the open, save, import and Locate panels,
// and bringing the application to the front. The program uses QtEditorDialogs; tests answer with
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
    // Media files and folders to import (a folder becomes a followed folder), in the order chosen;
    // empty when cancelled.
    virtual std::vector<std::filesystem::path> runImportPanel() = 0;
    // The file or folder chosen; none when cancelled.
    virtual std::optional<std::filesystem::path> runLocatePanel(const LocatePanel& panel) = 0;
    // One .cube file for a clip's look (accept button "Load"); none when cancelled or without a way to ask.
    virtual std::optional<std::filesystem::path> runCubePanel() { return std::nullopt; }
    // One folder, the panel opening in `start` (folders can be made there; the button reads "Choose");
    // none when cancelled or when there is no way to ask.
    virtual std::optional<std::filesystem::path> runFolderPanel(const std::filesystem::path& start) {
        (void)start;
        return std::nullopt;
    }

    virtual void activateApplication() = 0;
};

}  // namespace lumivane
