/*
 * Drives three ShortcutStore objects over one Preferences object and turns their answers into one
 * report line and a pass flag. The steps share state: each check builds on the bindings the
 * earlier ones left, so their order matters. The saved entry is taken out before the first store
 * is made and put back before the line is written.
 */
#include "selfcheck/groups/ShortcutsGroup.h"

#include <QString>

#include "platform/prefs/Preferences.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/kit/Fixtures.h"
#include "settings/ShortcutStore.h"

namespace lumivane {

namespace {

using A = ShortcutAction;

KeyCombo plain(std::string key) { return KeyCombo{std::move(key)}; }

// A key press that gives no combo counts as not found, so the empty optional is never read.
bool findsAction(const ShortcutStore& store, const QString& characters, int key, Qt::KeyboardModifiers modifiers,
                 ShortcutAction expected) {
    const std::optional<KeyCombo> combo = keyComboForKey(characters, key, modifiers);
    return combo && store.action(*combo) == expected;
}

// Every step after the entry was removed; the caller puts it back.
ShortcutsChecks measureWithoutEntry(Preferences& preferences) {
    ShortcutsChecks c;
    ShortcutStore first(preferences);
    // As a keyboard delivers them: Ctrl turns "s" into the control character U+0013, Backspace is "\b".
    c.find = findsAction(first, QStringLiteral(" "), Qt::Key_Space, Qt::NoModifier, A::playPause) &&
             findsAction(first, QStringLiteral("S"), Qt::Key_S, Qt::ShiftModifier, A::audioScrubbing) &&
             findsAction(first, QString(QChar(0x13)), Qt::Key_S, Qt::ControlModifier, A::save) &&
             findsAction(first, QString(QChar(0x08)), Qt::Key_Backspace, Qt::ShiftModifier, A::rippleDelete);

    // Snapping must give up "s" when it gets "p". Otherwise the next assign would return snapping
    // as the loser and the move check would fail.
    first.assign(plain("p"), A::snapping);
    const std::optional<ShortcutAction> lostS = first.assign(plain("s"), A::loop);
    c.move = first.action(plain("p")) == A::snapping && first.action(plain("s")) == A::loop && !lostS;

    // Plain "s" now belongs to loop, but Shift+S is a separate combo still held by audioScrubbing,
    // so this assign has an owner to displace.
    KeyCombo shiftS = plain("s");
    shiftS.shift = true;
    const std::optional<ShortcutAction> lostShiftS = first.assign(shiftS, A::loop);
    c.steal = lostShiftS == A::audioScrubbing && first.combos(A::audioScrubbing).empty();

    // Made after the assigns, and never told of them, so it can know "p" only through the
    // preferences.
    ShortcutStore second(preferences);
    c.saved = second.combos(A::snapping) == std::vector<KeyCombo>{plain("p")};

    // The reset is read through a new store, since the answer of second alone would not show that
    // it reached the preferences.
    second.restoreDefaults();
    ShortcutStore third(preferences);
    c.reset = third.combos(A::snapping) == defaultCombos(A::snapping);

    // Asked after the reset, so both answers rest on default combos and not on the ones assigned
    // above.
    c.menu = !second.keyboardShortcut(A::delete_) && second.keyboardShortcut(A::save).has_value();
    return c;
}

}  // namespace

ShortcutsChecks measureShortcuts(Preferences& preferences) {
    const std::optional<nlohmann::json> saved = preferences.jsonValue(ShortcutStore::preferenceKey);
    preferences.remove(ShortcutStore::preferenceKey);
    const ShortcutsChecks checks = measureWithoutEntry(preferences);
    restoreSavedShortcuts(saved, preferences);
    return checks;
}

bool shortcutsPasses(const ShortcutsChecks& c) { return c.find && c.move && c.steal && c.saved && c.reset && c.menu; }

std::string shortcutsLine(const ShortcutsChecks& c) {
    return "SHORTCUTS " + ReportText::verdict(shortcutsPasses(c)) + " " +
           ReportText::checks({{"find", c.find},
                               {"move", c.move},
                               {"steal", c.steal},
                               {"saved", c.saved},
                               {"reset", c.reset},
                               {"menu", c.menu}});
}

void runShortcutsGroup(SelfTestRun& run, Preferences& preferences) {
    // Measured once, so the printed verdict and the recorded result come from the same values.
    const ShortcutsChecks checks = measureShortcuts(preferences);
    run.report(shortcutsLine(checks), shortcutsPasses(checks));
}

void runShortcutsGroup(SelfTestRun& run) { runShortcutsGroup(run, Preferences::shared()); }

}  // namespace lumivane
