#pragma once

#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "editor/launch/LaunchTask.h"
#include "model/Enums.h"

class QAction;
class QMenu;
class QWidget;

namespace lumivane {

class LaunchRoutine;
class SceneTagStore;
class ThemeStore;
class Transcripts;

// What the launch routine takes from the rest of the program. The program fills these where it makes
// the editor; tests fill their own. Every member may stay empty: the routine then does what the comment
// says, or skips the check.
struct LaunchHooks {
    // Whether the application is still launching (the application delegate's flag). Empty: there is no
    // delegate, and the restore does not wait.
    std::function<bool()> launching;
    // The main window of the checks that need one. Empty: the visible window named "main", else the first
    // window that can become main.
    std::function<QWidget*()> mainWindow;
    // Ends the process with an exit status (the loop check). Empty: the event loop quits with it.
    std::function<void(int)> exit;
    // The theme store the theme and time-display checks change. None: ThemeStore::shared().
    ThemeStore* themes = nullptr;
    // The stores the transcription and scene checks use. None: Transcripts::shared(),
    // SceneTagStore::shared().
    Transcripts* transcripts = nullptr;
    SceneTagStore* sceneTags = nullptr;
    // Where report lines go. Empty: standard error, one write per line or block.
    std::function<void(const std::string&)> report;
    // Told the length in seconds of every wait before it begins, as the routine asks for it (unscaled).
    std::function<void(double)> waited;
    // Every wait and measuring span is multiplied by this; tests run the checks faster. 1 in the program.
    double timeScale = 1;

    // --- Seams filled by the parts of the program that provide them --------------------------------------
    // The frame of a view registered under an anchor key ("libraryList"), in its window's coordinates
    // (y down); none when no such view is on screen. Filled by the agent show's anchors.
    std::function<std::optional<QRectF>(const QString&)> anchorFrame;
    // The inspector's fade-curve menu: four curves with drawn glyphs (rising ones when `rising`), the
    // chosen curve marked; choosing an item calls `pick`. The routine deletes the menu when it has closed.
    struct CurveMenu {
        QMenu* menu = nullptr;
        QAction* marked = nullptr;
    };
    std::function<CurveMenu(FadeCurve chosen, bool rising, std::function<void(FadeCurve)> pick)> curveMenu;

    // Checks of the switch chain that other parts of the program provide, at their places in the chain.
    // Each reads its own switch (and does nothing without it), does its waits through the routine, and
    // may start work that goes on alongside the chain (LaunchRoutine::spawn).
    using Check = std::function<LaunchTask(LaunchRoutine&)>;
    Check captionsTest;  // 19 "--captions-test"
    Check magic;         // 21 "--magic"
    Check magicAsk;      // 22 "--magic-ask"
    Check magicNote;     // 23 "--magic-note"
    Check magicLocal;    // 24 "--magic-local"
    Check magicAI;       // 25 "--magic-ai"
};

}  // namespace lumivane
