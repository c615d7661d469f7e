#pragma once

#include <QToolBar>

#include <cstdint>
#include <functional>

#include "app/MagicButton.h"

namespace lumivane {

class EditorModel;
class PillButton;
class Preferences;
class ShortcutStore;

// The main window's toolbar: the document's name (with a small dot while there are unsaved changes) in
// the middle; at the trailing end the export progress pill, the assistant button (only while the
// preference "magicEnabled" is not false) and the Export button, whose tooltip names the export
// shortcut's first key combination. Painted in the panel colour, never hidden by the person.
//
// Thread contract: main thread only.
class MainToolbar : public QToolBar {
    Q_OBJECT

public:
    MainToolbar(EditorModel& editor, Preferences& preferences, ShortcutStore& keys, QWidget* exportPill,
                MagicButton::Hooks magicHooks, QWidget* parent = nullptr);
    ~MainToolbar() override;

    QString titleText() const;
    bool showsDirtyDot() const;
    PillButton* exportButton() const { return export_; }
    MagicButton* magicButton() const { return magic_; }
    QWidget* exportPill() const { return pill_; }
    // The trailing items that are shown, in order.
    QList<QWidget*> trailingItems() const;

    // Reads "magicEnabled" again and shows or hides the assistant item; a change of the preference runs it.
    void refreshMagicItem();
    // "Export (" + the first combination of the export action + ")", "Ctrl+E" when it has none.
    static QString exportToolTip(const ShortcutStore& keys);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class TitleGroup;
    void placeTitle();

    EditorModel& editor_;
    Preferences& preferences_;
    ShortcutStore& keys_;
    TitleGroup* title_;
    QWidget* pill_;
    MagicButton* magic_;
    PillButton* export_;
    QAction* magicAction_;
    std::uint64_t magicObserver_ = 0;
};

}  // namespace lumivane
