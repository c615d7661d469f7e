#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "app/magic/MagicNoteView.h"
#include "app/magic/MagicPopover.h"

namespace lumivane {

class AgentConnect;
class EditorModel;
class MagicAgent;
class MagicNoteView;
class MCPServer;

// The assistant's popover window: a panel in the theme's panel colour under the Magic button, its top edge
// on the button's bottom edge. It follows the session: it is up while the session is asking or holds a
// note, and holds the note's view while there is a note, else a fresh MagicPopover (so a connection's
// `connecting` and `justConnected` start empty at every opening). Any way it closes (a click elsewhere,
// Esc, Done, the popover's own close) leaves the session not asking and without a note. A click on the
// Magic button while a note is up closes the note and presses the button too (the window would otherwise
// take that click for itself, and the person would have to click again); while the form is up the same
// click only closes it.
//
// Thread contract: main thread only.
class MagicPopoverWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = MagicPopover::panelWidth;
    static constexpr int padding = MagicPopover::padding;

    // `anchor` gives the button the window opens under (none: where it last was).
    MagicPopoverWindow(EditorModel& editor, MagicAgent& session, AgentConnect& connections, MCPServer& server,
                       std::function<QWidget*()> anchor, MagicPopover::Options options = {});
    ~MagicPopoverWindow() override;

    // The program's window, made by attach() once the editor and the Magic button exist (a child of the
    // button's window, so it goes with it); none before.
    static MagicPopoverWindow* current();
    static void attach(EditorModel& editor, std::function<QWidget*()> anchor);
    // The Magic button's press: no note, asking — the window opens on the form.
    static void open(MagicAgent& session);

    MagicPopover* popover() const { return popover_; }
    MagicNoteView* noteView() const { return note_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void follow();
    void place();

    EditorModel& editor_;
    MagicAgent& session_;
    AgentConnect& connections_;
    MCPServer& server_;
    std::function<QWidget*()> anchor_;
    MagicPopover::Options options_;
    QPointer<MagicPopover> popover_;
    QPointer<MagicNoteView> note_;
    bool following_ = false;
};

}  // namespace lumivane
