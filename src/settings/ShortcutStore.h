#pragma once

#include <QKeySequence>
#include <QObject>

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "settings/KeyCombo.h"
#include "settings/ShortcutAction.h"

namespace lumivane {

class Preferences;

// The keyboard bindings: the person's changes over the built-in defaults. The menus take their key
// equivalents from keyboardShortcut, the main window's key dispatcher turns each key press into a
// KeyCombo and asks action (and, while a text field has focus, isPlainMenuKey), and the Shortcuts tab
// edits the bindings.
//
// `changed` holds only the person's changes: an action without an entry uses its defaults; an entry
// with an empty list means no shortcut at all. Every change is written at once under the preference
// "shortcuts" as a JSON object of raw action names to arrays of combos, empty arrays included; with no
// changes the key is removed. This store is the only writer of that key.
//
// Reading the stored value goes member by member: a member that names no action, or whose array holds
// anything but well-formed combos, is dropped alone (one warning on standard error names them), and the
// rest still applies. Dropped members disappear at the next save.
//
// Published state: `changed` (changedChanged, emitted on every change of the bindings: menus rebuild
// on it) and `recording` (recordingChanged, emitted on every assignment). While `recording` is set the
// key dispatcher leaves every key alone.
//
// Lookups are linear scans over the 44 actions and their few combos; the lists are short.
//
// Thread contract: main thread only.
class ShortcutStore : public QObject {
    Q_OBJECT

public:
    using Changes = std::map<ShortcutAction, std::vector<KeyCombo>>;

    static constexpr const char* preferenceKey = "shortcuts";

    // The program's store over Preferences::shared(), made on first use.
    static ShortcutStore& shared();

    // A store of its own over `preferences`, loaded from what is saved there (tests and self-checks
    // make these; they read and write the same key).
    explicit ShortcutStore(Preferences& preferences, QObject* parent = nullptr);

    const Changes& changed() const { return changed_; }
    // Replaces the person's changes and saves them.
    void setChanged(Changes changes);
    // Sets one action's entry (an empty list unbinds it) and saves.
    void setCombos(ShortcutAction action, std::vector<KeyCombo> combos);
    // Removes one action's entry, bringing back its defaults, and saves.
    void resetAction(ShortcutAction action);

    const std::optional<ShortcutAction>& recording() const { return recording_; }
    void setRecording(std::optional<ShortcutAction> action);

    // The action's entry when it has one (even an empty one), otherwise its defaults.
    const std::vector<KeyCombo>& combos(ShortcutAction action) const;
    // The first action in case order whose combos hold `combo`; none when no action does.
    std::optional<ShortcutAction> action(const KeyCombo& combo) const;
    // Binds `combo` to `target` alone: every other action holding it loses it (its remaining combos are
    // stored explicitly, even when they were its defaults), and the target keeps only `combo`. Saves,
    // and returns the last action in case order that lost the combo, or none.
    std::optional<ShortcutAction> assign(const KeyCombo& combo, ShortcutAction target);
    // Forgets every change; the preference key is removed.
    void restoreDefaults();
    // Whether the action has an entry (an empty one counts).
    bool isChanged(ShortcutAction action) const;
    // Writes the stored form. Every change above already saves; callers need not.
    void save();

    // The menu key equivalent: the action's first combo when it has Ctrl, Alt or Meta; without them
    // (plain or Shift alone) only when its key is a single character, so Space, the arrows and
    // Backspace never become menu keys. None when the action has no combo.
    std::optional<QKeySequence> keyboardShortcut(ShortcutAction action) const;

    // Whether a key typed into a text field belongs to a menu item: the combo has neither Ctrl nor Meta,
    // and some action outside the Playback and Tools groups has a first combo without Ctrl and Meta with
    // the same key, Shift and Alt. Only first combos count.
    bool isPlainMenuKey(const KeyCombo& combo) const;

signals:
    void changedChanged();
    void recordingChanged();

private:
    void load();
    // Points every action at its entry or its defaults; run after each change of `changed_`.
    void refreshCurrent();

    Preferences& preferences_;
    Changes changed_;
    std::array<const std::vector<KeyCombo>*, shortcutActionCount> current_{};  // what combos() answers
    std::optional<ShortcutAction> recording_;
};

}  // namespace lumivane
