#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "settings/KeyCombo.h"

namespace lumivane {

// The groups of bindable commands, in the order the Shortcuts tab lists them. The raw value of each is
// also its title: "File", "Edit", "Playback", "Tools", "Clip", "Mark", "View".
enum class ShortcutGroup { file, edit, playback, tools, clip, mark, view };

// The 44 bindable commands, in their fixed case order (the order lookups scan). Each one's raw value
// is its case name and is also its stored identity; `new`, `export` and `delete` are written with a
// trailing underscore here because they are C++ keywords, their raw values keep the plain names.
enum class ShortcutAction {
    new_, open, save, saveAs, importMedia, export_,                                     // File
    undo, redo,                                                                         // Edit
    playPause, stepBack, stepForward, previousEdit, nextEdit, goToStart, goToEnd, loop,
    fullScreenViewer,                                                                   // Playback
    selectTool, cutTool,                                                                // Tools
    split, addDissolve, detachAudio, duplicate, freezeFrame, reverse, copyGrade, pasteGrade, delete_,
    rippleDelete, rippleTrimStart, rippleTrimEnd, addText, revealInMedia,               // Clip
    addMarker, setIn, setOut, clearInOut,                                               // Mark
    zoomIn, zoomOut, zoomToFit, snapping, sticky, skimming, audioScrubbing,             // View
};

inline constexpr int shortcutActionCount = 44;

// Every action in case order.
const std::array<ShortcutAction, shortcutActionCount>& allShortcutActions();

// The action's raw value ("new", "saveAs", "audioScrubbing").
std::string_view rawValue(ShortcutAction action);
// The action of a raw value; none for any other text.
std::optional<ShortcutAction> shortcutActionFromRaw(std::string_view raw);

// The title the menus and the Shortcuts tab show ("Open…" with the one-character ellipsis).
QString title(ShortcutAction action);
ShortcutGroup group(ShortcutAction action);
// The built-in combos, in order: the first is the one the menus show.
const std::vector<KeyCombo>& defaultCombos(ShortcutAction action);

std::string_view rawValue(ShortcutGroup group);
QString title(ShortcutGroup group);
std::optional<ShortcutGroup> shortcutGroupFromRaw(std::string_view raw);

}  // namespace lumivane
