#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/LumivaneAlert.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace lumivane {

// The program's alert window: the message in bold, the informative text under it, optionally a list of
// notes and a check box, and the buttons in a row at the bottom right, the first (the default, answered by Return) rightmost and drawn on the
// theme's accent with its title in black. With no buttons given it shows one "OK". An alert that shows
// the application's icon has it at the left, 64 points square, the texts beside it with the title's top
// 5 points below the icon's.
//
// runModal shows it application-modal over its owner (the main window when one is visible, else the
// first visible window that can become main; without one the window manager places it) and returns the
// response of the button pressed: 1000 for the first, 1001 for the second, 1002 for the third. A close
// by the window manager, or Escape when no button takes Escape itself, answers the "Cancel" button's
// response, or one past the last button when there is none: never a button that would throw work away.
//
// Return (or Enter) presses the first button while the focus stands where the alert put it; once the
// person has moved the focus to a button (Tab, Shift+Tab), Return presses that button, as Space does.
//
// Input made before the alert could be read never answers it: key presses, clicks and scrolls timed
// before its window appeared, or within 150 ms after, are dropped whenever they reach it (the times are
// the display's own, DisplayClock, so a display whose clock differs from this machine's is measured by
// its own),
// and so is whatever reaches it before its window is exposed and for one more turn of the event loop
// after that (input the window system had queued before it appeared, timed or not). So a key typed or a
// double click made just before the alert opened never answers it, even when the window system shows it
// quicker than the hand types on, while a key pressed once it can be read does.
//
// It is as tall as its texts wrapped at its width; when the screen can't hold that, the texts scroll
// between the fixed title margin and the buttons.
//
// Placement over the owner's frame O (y down): left = round(O.centre.x − A.width / 2) and top =
// round(O.centre.y − 0.1 · O.height − A.height / 2), A being the alert's frame, halves away from zero.
//
// Thread contract: main thread only, with a QApplication.
class AlertWindow : public QDialog {
    Q_OBJECT

public:
    explicit AlertWindow(const LumivaneAlert& alert, QWidget* owner = nullptr);
    ~AlertWindow() override;

    // Shows the alert, waits for an answer and returns its response.
    int runModal();

    // The top-left corner of an alert of frame size `alert` placed over a window whose frame is `owner`.
    static QPoint placement(const QRect& owner, const QSize& alert);
    // The response of the button titled "Cancel", else one past the last button.
    static int cancelResponse(const LumivaneAlert& alert);

    QWidget* owner() const { return owner_; }
    // The button added at `index` (0 for the first); none past the last.
    QPushButton* button(int index) const;
    // The check box under the texts and the application's icon; none when the alert has none.
    QCheckBox* checkBox() const { return checkBox_; }
    QLabel* icon() const { return icon_; }
    // Whether the check box is ticked (after runModal: as it was left); false without one.
    bool checkBoxTicked() const;
    // Whether input reaches the alert yet.
    bool acceptsInput() const { return acceptingInput_; }

    // The button Return presses now: the one the person has moved the keyboard focus to, else the first.
    QPushButton* returnButton() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

public slots:
    void reject() override;

private:
    void buildContent();
    int baseWidth() const;
    void fitNotes(int textWidth);
    void fitHeight(int textWidth);
    int heightLimit() const;
    void styleButtons();
    void placeOverOwner();
    void exposed();
    bool isOwnInput(QObject* receiver, const QEvent* event) const;
    bool typedAhead(const QEvent* event) const;
    static bool isReturn(const QEvent* event);

    LumivaneAlert alert_;
    QWidget* owner_;
    std::vector<QPushButton*> buttons_;
    QCheckBox* checkBox_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* notes_ = nullptr;
    QWidget* textBox_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    bool exposed_ = false;
    bool acceptingInput_ = false;
    // When its window appeared, on the display's clock (none before any input was seen).
    std::optional<std::uint64_t> exposedAt_;
    // Whether the person has moved the keyboard focus since it appeared.
    bool focusMoved_ = false;
};

}  // namespace lumivane
