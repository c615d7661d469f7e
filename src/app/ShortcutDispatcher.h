#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

#include "settings/ShortcutAction.h"

class QKeyEvent;
class QWidget;

namespace lumivane {

class EditorModel;
class ShortcutStore;

// The keyboard shortcut dispatcher: one event filter on the application, installed once, that sees
// every key press before it goes anywhere and decides whether it is one of the person's shortcuts, to
// be carried out at once, or goes on its normal way (into a text field, a dialog, the menus' keys).
//
// The decision, in order (the first that decides ends it):
//   1. no active window: pass; the shortcut settings recording a combination, or the assistant's editor
//      lock holding the key back (while a request is thought over, or its show plays, every key but
//      those the lock lets pass): the key is withheld from the menus' keys and goes on (to the recorder,
//      or to the lock), the dispatcher doing nothing with it. A key the lock lets pass (Space while a
//      request is thought over, Ctrl+Q, Ctrl+H, Ctrl+M) goes on through the steps below to its command
//   2. the focus is a text object (a widget taking input methods, in any window): a plain key that some
//      menu entry carries ("i" for Set In) types into it; anything else passes (Ctrl+S then saves through
//      the menu)
//   3. the editor window is the window of the timeline canvas (remembered from the last key that got
//      this far); when it is not the active window, or a modal dialog or a menu is open: pass
//   4. Escape without modifiers: leaves the full-screen viewer when it is on; otherwise empties the clip,
//      media, folder and incoming selections and picks the move tool
//   5. the combination's action (ShortcutStore::action): the eleven playback and tools actions are
//      carried out whatever their modifiers; the others only without Ctrl, which the menus take. Delete
//      goes to the focused view when it deletes its own picks (the timeline canvas: its selected
//      captions or clips), else to the editor's Delete (incoming files, library picks, the timeline)
//
// Qt offers a key to QAction shortcuts (after a ShortcutOverride) before the KeyPress reaches a widget.
// So for a key the dispatcher takes it accepts the ShortcutOverride (no QAction fires; for a plain menu
// key in a text field this is what lets it type), then carries the key out on the KeyPress and eats it.
// Each key press acts once.
//
// Thread contract: main thread only.
class ShortcutDispatcher : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // The timeline canvas (its window is the editor window); none while there is none.
        std::function<QWidget*()> timelineCanvas;
        // Whether the assistant's editor lock holds this key back from its command now (for this receiver).
        std::function<bool(QObject* receiver, QEvent* event)> locked;
    };

    // What a key press is for.
    enum class Route { pass, withhold, typeIntoText, escape, perform };

    ShortcutDispatcher(EditorModel& model, ShortcutStore& keys, Hooks hooks, QObject* parent = nullptr);
    ~ShortcutDispatcher() override;

    // Puts the filter on the application (once; later calls do nothing).
    void install();

    // The decision for a key press on its way to `receiver` (it remembers the editor window on the way).
    Route route(QObject* receiver, QKeyEvent& event);
    QWidget* editorWindow() const { return editorWindow_; }

    // Carries out one action on the editor.
    static void performShortcut(ShortcutAction action, EditorModel& model);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<ShortcutAction> actionFor(const QKeyEvent& event) const;

    EditorModel& model_;
    ShortcutStore& keys_;
    Hooks hooks_;
    QPointer<QWidget> editorWindow_;
    bool installed_ = false;
};

}  // namespace lumivane
