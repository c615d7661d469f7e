#pragma once

#include <string>

#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class Preferences;

// The SHORTCUTS group: the keyboard bindings end to end on three stores of its own over one preferences
// file, whose "shortcuts" entry is saved and removed first and put back after the line whatever the
// outcome (the program's run reads its private home's preferences, never the person's).
//
//   find   four key presses (Space, Shift+S, Ctrl+S, Shift+Backspace) find Play / Pause, Audio
//          Scrubbing, Save and Ripple Delete on a store with no changes
//   move   "p" to Snapping, then "s" to Loop: "s" is taken from nobody
//   steal  Shift+S to Loop takes it from Audio Scrubbing, which is left with no combo
//   saved  a second store reads Snapping's "p" back
//   reset  after the second store restores the defaults, a third store shows Snapping's own "s"
//   menu   Delete has no menu key, Save has one
struct ShortcutsChecks {
    bool find = false, move = false, steal = false, saved = false, reset = false, menu = false;
};

// Measures over `preferences`, leaving its "shortcuts" entry as it found it. Main thread.
ShortcutsChecks measureShortcuts(Preferences& preferences);
bool shortcutsPasses(const ShortcutsChecks& checks);
// "SHORTCUTS OK|FAIL find=… move=… steal=… saved=… reset=… menu=…"
std::string shortcutsLine(const ShortcutsChecks& checks);

// Over the program's preferences: writes the line, then puts the entry back; records the result.
void runShortcutsGroup(SelfTestRun& run);
// The same over the given preferences.
void runShortcutsGroup(SelfTestRun& run, Preferences& preferences);

}  // namespace lumivane
