#pragma once

#include <QLabel>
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
// ("Done." when it is empty; shown literally when it can't be read), an Undo button when the request
// changed the project, and Done. Done, Return, Enter and Esc run `close`; Undo runs `close`, then takes
// back one step; Space (without modifiers) plays or pauses the editor. Links (http and https only) open
// through DesktopOpener.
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
    QLabel* body() const { return body_; }
    PillButton* undoButton() const { return undo_; }
    PillButton* doneButton() const { return done_; }
    QWidget* icon() const { return icon_; }
    QLabel* detail() const { return detail_; }

    // The most of a note's text the body shows: an outside agent's last words can be of any length, and
    // a label lays out all of its text at once. A longer text is cut there and ends with "…": about 25
    // lines, a note of about 500 points, whole inside the popover even on a small laptop's screen.
    static constexpr qsizetype longestText = 1200;

    // The note's text as the body shows it (rich text, or the literal text when it can't be read), cut
    // to `longestText` characters.
    static QString bodyText(const QString& text, Qt::TextFormat* format = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MagicAgent::Note note_;
    EditorModel& model_;
    std::function<void()> close_;
    QWidget* icon_ = nullptr;
    QLabel* detail_ = nullptr;
    QLabel* body_ = nullptr;
    PillButton* undo_ = nullptr;
    PillButton* done_ = nullptr;
};

}  // namespace lumivane
