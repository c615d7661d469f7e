#pragma once

#include <QKeySequence>
#include <QString>

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class QKeyEvent;

namespace lumivane {

// One key combination, a plain value compared by value.
//
// `key` is the character the key makes without modifiers, lower-cased ("k", "=", "-", "+", "0", "\"),
// or the name of one of 13 special keys: "space", "delete" (Backspace), "forwardDelete" (Delete),
// "left", "right", "up", "down", "home", "end", "return", "tab", "pageUp", "pageDown".
//
// The flags keep the stored names of the modifiers; on this desktop they stand for
//   command = Ctrl,  option = Alt,  control = Meta (the Super key),  shift = Shift.
//
// Stored form: {"key": "k", "command": true, "shift": false, "option": false, "control": false}; all five
// members are written, and all five are required when read.
struct KeyCombo {
    std::string key;
    bool command = false;
    bool shift = false;
    bool option = false;
    bool control = false;

    // Same key text and the same four flags (the flags are compared first: they are cheaper).
    friend bool operator==(const KeyCombo& a, const KeyCombo& b) {
        return a.command == b.command && a.shift == b.shift && a.option == b.option && a.control == b.control &&
               a.key == b.key;
    }

    // Whether `key` is exactly one character (one code point): a named key is not.
    bool isSingleCharacter() const;

    // The combo of a key press, or none for Escape (with any modifiers), a lone modifier key and keys
    // that make no character (F1, media keys). Named keys come from the key code; every other key is
    // QKeyEvent::key() as a lower-cased character (never text(), which Ctrl turns into control
    // characters). Shift stays set: Shift+= arrives as "+" with shift. Backtab is shift+"tab".
    static std::optional<KeyCombo> fromEvent(const QKeyEvent& event);

    // The menu key equivalent: named keys become their Qt keys, any other one-character key that
    // character; a longer key gives none, whatever the flags.
    std::optional<QKeySequence> keyboardShortcut() const;

    // How the combo is shown: the modifiers as "Meta+", "Ctrl+", "Alt+", "Shift+" (in that order), then
    // the key: "Space", "Backspace", "Delete", "←", "→", "↑", "↓", "Home", "End", "Return", "Tab",
    // "Page Up", "Page Down", or any other key upper-cased ("Ctrl+Shift+S", "Shift+←", "=").
    QString displayText() const;

    nlohmann::json toJson() const;
    // None unless `value` is an object with a string "key" and the four flags as booleans.
    static std::optional<KeyCombo> fromJson(const nlohmann::json& value);
};

}  // namespace lumivane
