#pragma once

#include <functional>

#include "app/MenuItem.h"

class QWidget;

namespace lumivane {

class EditorModel;
class ShortcutStore;

// What the menu builders read and what their shell commands do. Every action reads the editor when it
// runs, not when it was built.
struct MenuContext {
    EditorModel& model;
    const ShortcutStore& keys;
    std::function<void()> showAbout;
    std::function<void()> checkForUpdates;
    std::function<void()> openSettings;
    std::function<void()> quit;
    // The application's focus widget, for the Edit menu's clipboard commands.
    std::function<QWidget*()> focus;
    // The menu is about to be shown. Entries whose state follows the playhead (Freeze Frame and the two
    // ripple trims) get their real state only then: between showings they stay enabled, so their keys
    // always reach the command, which does nothing when it finds nothing to act on. The menus thus never
    // refresh as the playhead moves.
    bool opening = false;
};

// The program's menus, in the menu bar's order: File, Edit, View, Clip, Mark, Help. Titles carry no
// mnemonics: Alt with a letter belongs to the keyboard shortcuts (Alt+F is Freeze Frame).
//
//   File  New, Open…, Open Recent ▸, —, Save, Save As…, —, Import Media…, Export…, —, Settings… (Ctrl+,),
//         —, Quit (Ctrl+Q)
//   Edit  Undo, Redo, —, Cut, Copy, Paste, Select All
//   View  Zoom In, Zoom Out, Zoom to Fit, —, Filmstrips, Snapping, Sticky Edges, Skimming, Audio Scrubbing
//   Clip  the 26 clip commands
//   Mark  Add Marker, Clear All Markers, —, Set In, Set Out, Clear In and Out
//   Help  About Lumivane, Check for Updates…
MenuItems fileCommands(const MenuContext& context);
// One entry per recent document (its name without extension), a divider when there is one, and "Clear
// Menu" (disabled when the list is empty).
MenuItems openRecentMenu(const MenuContext& context);
MenuItems editCommands(const MenuContext& context);
MenuItems viewCommands(const MenuContext& context);
MenuItems clipMenu(const MenuContext& context);
MenuItems markMenu(const MenuContext& context);
MenuItems appInfoCommands(const MenuContext& context);

}  // namespace lumivane
