#pragma once

#include <QString>
#include <QWidget>

#include <map>
#include <vector>

#include "settings/ShortcutAction.h"

class QLineEdit;
class QScrollArea;

namespace lumivane {

class PillButton;
class Preferences;
class SettingsText;
class ShortcutRecorder;
class ShortcutRow;
class ShortcutStore;
class SkimPlayRow;

// The Shortcuts tab: a search field ("Search shortcuts"), the 44 commands in their seven groups, and a
// footer with the hint and "Restore Defaults" (enabled while anything differs from the defaults).
//
// The hint is the recorder's note when there is one, else "Press the new shortcut, or Esc to cancel."
// while recording, else "Click a shortcut to change it. Right-click for more.".
//
// Search: the trimmed, lower-cased query matches a title or a combo's display text; the skimmer row
// shows with Play / Pause, or alone at the top of Playback when the query starts one of "skim",
// "playhead" and "space" (or one of them starts the query). Groups with nothing to show are hidden.
// Rows are made once and shown or hidden, so typing stays quick.
//
// The recording ends when the tab hides or goes away.
class ShortcutSettings : public QWidget {
    Q_OBJECT

public:
    static constexpr auto idleHint = "Click a shortcut to change it. Right-click for more.";
    static constexpr auto recordingHint = "Press the new shortcut, or Esc to cancel.";

    ShortcutSettings(ShortcutStore& store, Preferences& preferences, QWidget* parent = nullptr);
    ~ShortcutSettings() override;

    ShortcutRecorder& recorder() { return *recorder_; }
    QLineEdit* searchField() const { return search_; }
    QScrollArea* scrollArea() const { return scroll_; }
    ShortcutRow* row(ShortcutAction action) const { return rows_.at(action); }
    PillButton* restoreButton() const { return restore_; }
    QString hint() const;

    bool matches(ShortcutAction action) const;
    bool skimRowMatches() const;

    // What the list shows now, top to bottom: group titles, then "skim" for the skimmer row or the title
    // of each row.
    QStringList visibleEntries() const;

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applySearch();
    void refreshRows();
    void refreshFooter();
    QString query() const;

    ShortcutStore& store_;
    ShortcutRecorder* recorder_;
    QLineEdit* search_;
    QScrollArea* scroll_;
    std::map<ShortcutAction, ShortcutRow*> rows_;
    std::map<ShortcutGroup, QWidget*> groups_;
    SkimPlayRow* skim_;
    QWidget* playbackCard_ = nullptr;
    SettingsText* hint_;
    PillButton* restore_;
    bool hiding_ = false;  // rows are left alone while the tab hides (and perhaps goes away)
};

}  // namespace lumivane
