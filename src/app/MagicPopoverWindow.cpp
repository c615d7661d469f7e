/*
 * Keeps a popup window in step with the assistant session, in both directions. Session signals
 * lead to follow(), which picks the note or the form, swaps the content view and shows or hides
 * the window; a close by the person reaches hideEvent(), which clears the session's asking flag
 * and note. The following_ flag marks which side is acting, so that neither direction sets off the
 * other. The content's close callbacks change only the session and leave the window to follow().
 */
#include "app/MagicPopoverWindow.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "agents/AgentConnect.h"
#include "agents/MCPServer.h"
#include "app/magic/MagicNoteView.h"
#include "assistant/session/MagicAgent.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

// Takes a content view out of the window; it goes once the event that may be running in it is over.
void drop(QWidget* view) {
    if (!view) return;
    view->hide();
    // Deletion is deferred, so the view leaves the layout now and its successor does not share the
    // space with it.
    if (QWidget* window = view->parentWidget(); window && window->layout()) window->layout()->removeWidget(view);
    view->deleteLater();
}

// The weak pointer empties itself when the window is destroyed along with its parent, so current()
// then gives none.
QPointer<MagicPopoverWindow>& program() {
    static QPointer<MagicPopoverWindow> window;
    return window;
}

}  // namespace

MagicPopoverWindow::MagicPopoverWindow(EditorModel& editor, MagicAgent& session, AgentConnect& connections,
                                       MCPServer& server, std::function<QWidget*()> anchor, MagicPopover::Options options)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), editor_(editor), session_(session), connections_(connections), server_(server),
      anchor_(std::move(anchor)), options_(std::move(options)) {
    setObjectName(QStringLiteral("magicPopover"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the window's size to its content, so it grows and shrinks as the view inside does.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(&session_, &MagicAgent::askingChanged, this, [this] { follow(); });
    connect(&session_, &MagicAgent::noteChanged, this, [this] { follow(); });
    // The session may already be asking or hold a note, and no signal would announce that.
    follow();
}

MagicPopoverWindow::~MagicPopoverWindow() = default;

MagicPopoverWindow* MagicPopoverWindow::current() { return program(); }

void MagicPopoverWindow::attach(EditorModel& editor, std::function<QWidget*()> anchor) {
    delete program().data();
    // The button is looked up before anchor is moved into the window below. Its window becomes the
    // parent with the popup's flags passed again, because setParent() without them would turn the
    // popup into an embedded child.
    QWidget* button = anchor ? anchor() : nullptr;
    program() = new MagicPopoverWindow(editor, MagicAgent::shared(), AgentConnect::shared(), MCPServer::shared(),
                                       std::move(anchor));
    // It goes with the button's window, before the editor it shows.
    if (button) program()->setParent(button->window(), program()->windowFlags());
}

void MagicPopoverWindow::open(MagicAgent& session) {
    // The note is cleared because follow() prefers a note to the form.
    session.setNote(std::nullopt);
    session.setAsking(true);
}

void MagicPopoverWindow::follow() {
    // Changing the content or hiding the window can lead back here; the outer call finishes the
    // job alone.
    if (following_) return;
    following_ = true;
    const bool wanted = session_.asking() || session_.note().has_value();
    const bool wantsNote = session_.note().has_value();
    if (!wanted) {
        // hide() delivers hideEvent() during this call, and following_ tells it that the session
        // needs no clearing.
        if (isVisible()) hide();
        following_ = false;
        return;
    }
    const bool holdsNote = note_ && note_->note().id == session_.note()->id;
    const bool fresh = !isVisible();
    // A note's view is kept while the id is the same: going from note 1 to note 2 rebuilds it, a
    // repeated signal for note 2 does not. The form is rebuilt when missing or when the window is
    // about to open, but kept while it is up, so what has been entered survives.
    if (wantsNote ? !holdsNote : (!popover_ || fresh)) {
        drop(popover_);
        drop(note_);
        // The dropped views live on until the event loop deletes them, so the pointers are cleared
        // by hand; otherwise popover() and noteView() would still return them.
        popover_ = nullptr;
        note_ = nullptr;
        if (wantsNote) {
            note_ = new MagicNoteView(*session_.note(), editor_, [this] { session_.setNote(std::nullopt); },
                                      &connections_, this);
            layout()->addWidget(note_);
        } else {
            popover_ = new MagicPopover(editor_, session_, connections_, server_, [this] { session_.setAsking(false); },
                                        options_, this);
            layout()->addWidget(popover_);
        }
    }
    // Sized before place(), which centres by the current width. A window already open is resized
    // but not moved.
    adjustSize();
    if (fresh) {
        place();
        show();
        activateWindow();
    }
    if (note_) note_->setFocus(Qt::OtherFocusReason);
    following_ = false;
}

void MagicPopoverWindow::place() {
    QWidget* anchor = anchor_ ? anchor_() : nullptr;
    // Without a button the window keeps its last position.
    if (!anchor) return;
    // Centred under the button, kept on the button's screen.
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    QRect frame(QPoint(below.x() - width() / 2, below.y()), size());
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // On a screen spanning 0 to 1919, a 300 wide panel centred at 1850 would start at 1700 and
        // is moved to 1619. The inner max keeps the upper bound from falling below the lower one,
        // which std::clamp() requires, so a panel wider than the screen starts at its left edge.
        frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
    }
    move(frame.topLeft());
}

QSize MagicPopoverWindow::sizeHint() const {
    // The fixed size below serves only while no view is in the layout.
    if (layout() && layout()->count() > 0) return layout()->sizeHint();
    return {panelWidth, 2 * padding + 26};
}

void MagicPopoverWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (following_) {
        // Closed by the session: it already says so; the content waits for the next opening.
        return;
    }
    // Closed by the person. The flag holds follow() off until both values are cleared; otherwise,
    // after the first setter, it could act on a session that still has its note.
    following_ = true;
    session_.setAsking(false);
    session_.setNote(std::nullopt);
    following_ = false;
}

void MagicPopoverWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Hiding is enough, since hideEvent() brings the session along.
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MagicPopoverWindow::mousePressEvent(QMouseEvent* event) {
    // A popup gets the presses outside it too, and closes on them.
    const QPoint global = event->globalPosition().toPoint();
    // Where the press fell and whether a note is up are read before the base handler, which closes
    // the popup. The weak pointer covers a button destroyed during that close.
    QPointer<QWidget> anchor = anchor_ ? anchor_() : nullptr;
    const bool onButton = !rect().contains(event->position().toPoint()) && anchor && anchor->isVisible() &&
                          anchor->rect().contains(anchor->mapFromGlobal(global));
    const bool noteUp = note_ != nullptr;
    QWidget::mousePressEvent(event);
    if (!onButton || !noteUp || !anchor) return;
    if (auto* button = qobject_cast<QAbstractButton*>(anchor.data())) button->click();
}

void MagicPopoverWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
    painter.setPen(Palette::inkColor(0.1));
    // drawRect() with a one-pixel pen reaches one pixel past the given width and height, so the
    // rectangle is shortened to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace lumivane
