#pragma once

#include <QLabel>
#include <QTextBrowser>
#include <QWidget>

#include <functional>

#include "assistant/session/MagicAgent.h"

namespace lumivane {

class AgentConnect;
class EditorModel;
class PillButton;

// The one-line caption under a request form's bottom row: 10.5 points in the faint text colour, 4 points
// in from its leading edge.
class PlanNote : public QLabel {
    Q_OBJECT

public:
    explicit PlanNote(const QString& text, QWidget* parent = nullptr);
};

// The result note of a request, 340 wide: who answered (the Local model's symbol and "Local", or the
// agent's logo and name, then the detail when there is one), the answer with its inline marks formatted
// ("Done." when it is empty; shown literally when it can't be read) whole and selectable, an Undo button
// when the request changed the project, and Done. Done, Return, Enter and Esc run `close`; Undo runs
// `close`, then takes back one step; Space (without modifiers) plays or pauses the editor. A text taller
// than `tallestBody` scrolls, by the wheel and by the arrows, Page Up and Down, Home and End (the body
// takes the note's keyboard focus). Links (http and https only) open through DesktopOpener.
//
// Thread contract: main thread only.
class MagicNoteView : public QWidget {
    Q_OBJECT

public:
    static constexpr int noteWidth = 340;
    static constexpr int padding = 14;
    // The symbol of the model on this computer.
    static constexpr const char* localSymbol = "cpu";

    MagicNoteView(MagicAgent::Note note, EditorModel& model, std::function<void()> close,
                  AgentConnect* connections = nullptr, QWidget* parent = nullptr);

    const MagicAgent::Note& note() const { return note_; }
    QString title() const;
    QTextBrowser* body() const { return body_; }
    PillButton* undoButton() const { return undo_; }
    PillButton* doneButton() const { return done_; }
    QWidget* icon() const { return icon_; }
    QLabel* detail() const { return detail_; }

    // The tallest the body stands, about 22 lines: a note of about 500 points, whole inside the popover
    // even on a small laptop's screen. A taller text scrolls.
    static constexpr int tallestBody = 420;
    // The most of a text laid out at once, in UTF-16 units. An outside agent's last words can be of any
    // length, and a line that can't be broken takes long to lay out, so a longer text goes into the body
    // piece by piece, cut at a line break where it can be (else at a space), the next piece as the text
    // is scrolled near its end. A text of up to this length is one piece, as tall as it needs.
    static constexpr qsizetype pieceLength = 8000;

    // A piece of the note's text as the body shows it: rich text, or the literal text when it can't be
    // read.
    static QString bodyText(const QString& text, Qt::TextFormat* format = nullptr);
    // Where the piece of `text` that starts at `from` ends: at most pieceLength on, after the last line
    // break or else the last space within it, never inside a surrogate pair.
    static qsizetype pieceEnd(const QString& text, qsizetype from);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void makeBody();
    // Puts the next piece of the text at the end of the body.
    void appendPiece();
    // Appends the next piece once the text is scrolled near its end (a turn later, out of the bar's
    // signal).
    void followScroll();

    MagicAgent::Note note_;
    EditorModel& model_;
    std::function<void()> close_;
    QWidget* icon_ = nullptr;
    QLabel* detail_ = nullptr;
    QTextBrowser* body_ = nullptr;
    QString shown_;          // the text the body shows, "Done." for an empty one
    qsizetype placed_ = 0;   // how much of it is in the body
    bool appendPosted_ = false;
    PillButton* undo_ = nullptr;
    PillButton* done_ = nullptr;
};

}  // namespace lumivane
