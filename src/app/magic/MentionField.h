#pragma once

#include <QPointer>
#include <QString>
#include <QTextEdit>

#include <functional>
#include <optional>
#include <vector>

#include "assistant/MagicMention.h"
#include "model/MediaAsset.h"
#include "model/SharedList.h"

namespace lumivane {

class MentionField;

// How the prompt box puts a picked mention back into the field: the field it last made or updated (a
// guarded pointer, cleared when the field goes) and where the "@" of the query being typed stands.
class MentionController {
public:
    QPointer<MentionField> textView;
    std::optional<qsizetype> at;  // UTF-16 position of the "@"; none when no query is open

    // Replaces the query from `at` to the caret with "@", the token and, when closing and no space
    // follows already, one space, as typed text (one undo step, reported like typing). Closing leaves
    // the caret past that space and forgets `at`; not closing keeps `at` and the caret after the token,
    // so the query goes on ("@clip:" shows the clips next). Gives the field the focus back. Nothing
    // without a field or a query, or with the caret before the "@".
    void insert(const QString& token, bool close);
};

// The request field of the prompt box: plain text in 12.5 points, every "@" mention and typed time shown
// bold while the person types (a highlighter, so the bold never enters the undo history nor marks the
// document changed), the "@" query at the caret reported to the box a turn of the event loop later, and
// the list keys handed to the box before the field acts on them:
//   Up, Down              `up`, `down`; not taken: the caret moves
//   Tab                   `accept`; not taken: the focus moves on (Shift+Tab back)
//   Return, Enter         `accept`; not taken: with Shift a line break, else `submit` (a line break when
//                         that is not taken either)
//   Esc                   `escape`; taken: the list stays closed for that "@" until an "@" is typed or
//                         the caret finds another; not taken: passed on to the views behind (the popover)
// While an input method composes, nothing is written back, restyled or reported. Positions are UTF-16
// units of the plain text (a Shift+Return line break is one unit, given as "\n").
//
// Thread contract: main thread only.
class MentionField : public QTextEdit {
    Q_OBJECT

public:
    enum class Key { up, down, accept, escape, submit };
    using QueryHandler = std::function<void(std::optional<QString>)>;
    using KeyHandler = std::function<bool(Key)>;

    // The field takes `text`, sets controller.textView to itself and, a turn later, the focus with the
    // caret at the end.
    MentionField(QString text, MentionController& controller, QWidget* parent = nullptr);
    ~MentionField() override;

    // The bound text: the field's plain text. setText from outside replaces a different text, puts the
    // caret at the end, takes the focus and reports the query; equal text only restyles. Ignored while
    // an input method composes.
    QString text() const;
    void setText(const QString& text);
    // What the bold mentions are read against; restyles when they change.
    void setMentionSources(SharedList<MediaAsset> media, std::vector<MagicMention::ClipLabel> clips,
                           std::vector<MagicMention::MarkerLabel> markers);
    void setQueryHandler(QueryHandler handler) { onQuery_ = std::move(handler); }
    void setKeyHandler(KeyHandler handler) { onKey_ = std::move(handler); }

    // The "@" query at the caret: (position of the "@", the text from it to the caret). None with a
    // selection, across a line break, more than 60 units back, or after a letter, mark or digit.
    std::optional<std::pair<qsizetype, QString>> queryAtCaret() const;
    // The stretches shown bold now (mentions and times), in text order.
    std::vector<std::pair<qsizetype, qsizetype>> boldRanges() const;
    // Whether an input method is composing (a preedit in the caret's block).
    bool composing() const;
    // The "@" whose list the person closed with Esc; none when no list was dismissed.
    std::optional<qsizetype> dismissed() const { return dismissed_; }

    // Puts the caret at the end and, in a window, takes the focus.
    void focusAtEnd();
    // Reports the query at the caret (to the query handler, a turn later).
    void reportQuery();

signals:
    // The person changed the text (typing, a pick, an undo): the new plain text.
    void textEdited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class MentionController;
    void textDidChange();
    void selectionDidChange();
    bool key(Key key) const { return onKey_ ? onKey_(key) : false; }
    void postQuery(std::optional<QString> query);
    void applyTheme();

    MentionController& controller_;
    class Highlighter;
    Highlighter* highlighter_;
    QueryHandler onQuery_;
    KeyHandler onKey_;
    std::optional<qsizetype> dismissed_;
    bool quiet_ = false;  // while the field changes its own text: no write-back, no report
    QString lastText_;    // the text as last written back: a restyle alone changes nothing
    bool queryPosted_ = false;
    std::optional<QString> latestQuery_;  // what the posted report hands over
};

}  // namespace lumivane
