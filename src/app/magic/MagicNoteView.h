#pragma once

#include <QLabel>
#include <QTextBrowser>
#include <QWidget>

#include <functional>
#include <vector>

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
// than `tallestBody` scrolls, by the wheel and by the arrows, Page Up and Down, Home and End, Ctrl+Home
// and Ctrl+End (the body takes the note's keyboard focus). Links (http and https only) open through
// DesktopOpener.
//
// The text is read once, whole, so that its marks and links are whole wherever they stand. An outside
// agent's last words can be of any length, and a line that can't be broken takes long to lay out: a
// text longer than `pieceLength` goes into the body a piece at a time, one piece a turn of the event
// loop (never holding up the tool server), until all of it is there. A paragraph longer than a piece is
// laid out as blocks that each end where one of its lines ends anyway, so that it shows no break that
// is not in the text; copying leaves those seams out. Select All, Copy of a selection reaching the end,
// End and Ctrl+End first put the rest in, so they take the whole text.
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
    QTextBrowser* body() const;
    PillButton* undoButton() const { return undo_; }
    PillButton* doneButton() const { return done_; }
    QWidget* icon() const { return icon_; }
    QLabel* detail() const { return detail_; }

    // The tallest the body stands, about 22 lines: a note of about 500 points, whole inside the popover
    // even on a small laptop's screen. A taller text scrolls.
    static constexpr int tallestBody = 420;
    // The most of a text put into the body in one turn, in UTF-16 units. A text of up to this length is
    // one piece, as tall as it needs.
    static constexpr qsizetype pieceLength = 8000;

    // A note's text as the body shows it: rich text, or the literal text when it can't be read.
    static QString bodyText(const QString& text, Qt::TextFormat* format = nullptr);
    // Where the piece of `text` that starts at `from` ends: at most pieceLength on, after the last line
    // break or else the last space within it, never inside a surrogate pair.
    static qsizetype pieceEnd(const QString& text, qsizetype from);

    // Whether the whole text is in the body.
    bool whole() const;
    // Puts the rest of the text into the body now.
    void completeBody();
    // The text of a stretch of the body as it reads, its line breaks those of the text (none where a
    // long paragraph was laid out in blocks): what Copy takes.
    QString textBetween(int from, int to) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Body;
    // A stretch of the text in one format.
    struct Run {
        qsizetype from = 0;
        qsizetype to = 0;
        bool bold = false;
        bool italic = false;
        bool code = false;
        QString link;  // the address, for a link
    };

    void makeBody();
    void readText();
    // Puts the next piece of the text at the end of the body; posts the one after.
    void appendPiece();
    void postPiece();

    MagicAgent::Note note_;
    EditorModel& model_;
    std::function<void()> close_;
    QWidget* icon_ = nullptr;
    QLabel* detail_ = nullptr;
    Body* body_ = nullptr;
    QString plain_;            // the text as it reads, its marks taken out
    std::vector<Run> runs_;    // its formatted stretches, in order, covering it
    std::size_t run_ = 0;      // the first run not wholly in the body
    qsizetype placed_ = 0;     // how much of plain_ is in the body
    std::vector<int> seams_;   // the body's positions of the block breaks that are not in the text
    bool piecePosted_ = false;
    PillButton* undo_ = nullptr;
    PillButton* done_ = nullptr;
};

}  // namespace lumivane
