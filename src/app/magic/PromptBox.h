#pragma once

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/magic/MentionField.h"
#include "assistant/MentionOptions.h"

namespace lumivane {

class EditorModel;
class MentionList;

// The assistant's request box: the mention field on a rounded field-coloured box that grows with its text
// from 66 to 198 points (then the field scrolls), a placeholder while it is empty, and under it the "@"
// completion list while the query at the caret has rows. The field hands it the list keys:
//   Up/Down     move the highlight over the enabled rows, wrapping; with no list, recall the requests of
//               the project's history (newest first, all tabs)
//   Tab/Return  put the highlighted row in ("@media:" keeps the list for the media rows next)
//   Esc         closes the list (not taken without one, so the popover behind closes)
//   Return      without a list: `submitted`
// Each time it is shown it puts "@selected " in an empty box while clips are selected (and empties a
// lone "@selected" when none are), and runs the scripted checks of "--magic-esc-test" and "--magic-type"
// when the editor was started with them.
//
// The text is the owner's (the session's prompt): setText/text/textChanged are its binding; the box
// writes it on every change the person makes and follows every change made from outside.
//
// Thread contract: main thread only.
class PromptBox : public QWidget {
    Q_OBJECT

public:
    static constexpr double minimumHeight = 66;
    static constexpr double maximumHeight = 198;

    // Runs `step` after `delay` on the main thread (the scripted checks' delays); tests step by hand.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> step)>;
    // Writes one report line (without its line feed) in one write; standard error in the program.
    using LineWriter = std::function<void(std::string_view line)>;

    PromptBox(EditorModel& model, QString text, QString placeholder, QWidget* parent = nullptr);
    ~PromptBox() override;

    // The binding. setText from outside moves the caret to the end of the new text.
    QString text() const { return text_; }
    void setText(const QString& text);
    const QString& placeholder() const { return placeholder_; }

    void setScheduler(Scheduler scheduler) { schedule_ = std::move(scheduler); }
    void setLineWriter(LineWriter writer) { writeLine_ = std::move(writer); }

    // The "@" query the field last reported; none: no list.
    const std::optional<QString>& query() const { return query_; }
    // The highlighted row of the current options.
    int picked() const { return picked_; }
    // The rows for the query now (none without a query), read afresh from the editor.
    std::vector<MentionOption> currentOptions() const;
    // The measured height of the text (the text and a space, or the placeholder, with the box's padding).
    double textHeight() const { return textHeight_; }
    int fieldBoxHeight() const;

    MentionField* field() const { return field_; }
    MentionList* list() const { return list_; }
    MentionController& controller() { return controller_; }

    // What the field's keys do (see above); true when the box took the key.
    bool handleKey(MentionField::Key key);
    // A click on a row.
    void pick(const MentionOption& option);

    // The mentions picked into the text from the list (media items, clips, markers) that still stand
    // as they were put in: they follow the text as it is edited around them, and one edited itself is
    // forgotten. The owner keeps them with the text (the session's prompt) and sets them back.
    const std::vector<MagicMention::Picked>& picks() const { return picks_; }
    void setPicks(std::vector<MagicMention::Picked> picks);

signals:
    void textChanged(const QString& text);
    // The picks changed (after textChanged, for a change of the text).
    void picksChanged();
    // Return without a list: the request is to be sent.
    void submitted();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class FieldBox;

    void setQuery(std::optional<QString> query);
    void followEdit(int position, int removed, int added);
    void writeText(const QString& text);
    void refreshSources();
    void refreshList();
    void measure();
    bool recallHistory(MentionField::Key key);
    void prefill();
    void startEscCheck();
    void startTypeCheck();

    EditorModel& model_;
    QString text_;
    QString placeholder_;
    MentionController controller_;
    FieldBox* box_;
    MentionField* field_;
    MentionList* list_;
    std::optional<QString> query_;
    ClipMentionRows clipRows_;  // the project's, remade on every project change
    int picked_ = 0;
    std::vector<MagicMention::Picked> picks_;
    std::vector<QString> shownIDs_;  // the ids of the rows last shown (none when the box appears)
    double textHeight_ = 0;
    Scheduler schedule_;
    LineWriter writeLine_;
};

}  // namespace lumivane
