#pragma once

#include <QWidget>

#include "settings/ShortcutAction.h"

class QHBoxLayout;
class QMenu;

namespace lumivane {

class ShortcutRecorder;
class ShortcutStore;

// One command of the Shortcuts tab, 34 high: its title, the accent dot while it differs from the
// defaults ("Changed from the default"), and on the right the chip "Press keys…" while it is being
// recorded, else one cap per combo, else "None". Ink at 5 % behind it while hovered or recording.
//
// A click (or Space / Return with focus) starts recording it, or ends the recording when it is the one
// being recorded. The focus ring shows only while the row has the focus from the keyboard. The context menu (right click, or the Menu key) offers "Change Shortcut", "Remove
// Shortcut" and "Restore Default (…)".
class ShortcutRow : public QWidget {
    Q_OBJECT

public:
    ShortcutRow(ShortcutAction action, ShortcutStore& store, ShortcutRecorder& recorder, QWidget* parent = nullptr);

    ShortcutAction action() const { return action_; }
    // Reads the store again: dot, chip, caps.
    void refresh();
    // The context menu, made afresh (the caller shows it).
    QMenu* makeMenu(QWidget* parent);
    // What the right part shows: "Press keys…", the caps' texts, or "None".
    QStringList rightTexts() const;
    bool showsDot() const;
    bool hovering() const { return hovering_; }
    // The focus ring is drawn: the row has the focus and it came from the keyboard.
    bool showsFocusRing() const { return keyboardFocus_ && hasFocus(); }
    void click();

    QSize sizeHint() const override { return {300, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ShortcutAction action_;
    ShortcutStore& store_;
    ShortcutRecorder& recorder_;
    QWidget* dot_;
    QHBoxLayout* right_;
    bool hovering_ = false;
    bool keyboardFocus_ = false;
};

}  // namespace lumivane
