/*
 * Keeps the request text, the "@" query and the picked mentions in step between the field, the
 * list and the editor model. Typing arrives through writeText and outside changes through setText;
 * both stop when the text is already text_, so an echoed change goes no further. New queries,
 * project changes and selection changes lead to refreshList, which recomputes the rows and shows
 * or hides the list. Document edits also reach followEdit, which shifts or drops picks by
 * position. Text and width changes run measure, which sets the box's height and the field's
 * geometry.
 */
#include "app/magic/PromptBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/magic/MentionList.h"
#include "editor/EditorModel.h"
#include "platform/log/LogLine.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr double fontSize = 12.5;
constexpr double sidePadding = 10;  // the text's, either side
constexpr double endPadding = 9;    // above and below
constexpr std::chrono::milliseconds firstCheckDelay{600};
constexpr std::chrono::milliseconds checkStepDelay{300};

// Spaces and tabs trimmed from both ends; line breaks stay.
QString trimmedSpaces(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    // Text of blanks alone leaves `from` equal to `to`, which gives an empty string.
    return text.mid(from, to - from);
}

}  // namespace

// The field's box: the rounded field-coloured shape, its edge, and the placeholder under the field while
// the text is empty (the field above it takes the clicks).
class PromptBox::FieldBox : public QWidget {
public:
    // Painting reads the owner's text_ and placeholder_ directly, so whoever changes text_ must
    // call update() here, as setText and writeText do.
    explicit FieldBox(PromptBox& box) : QWidget(&box), box_(box) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, Palette::fieldColor());
        QPainterPath edge;
        // The half-pixel inset keeps the one-pixel stroke inside the widget, and the radius
        // shrinks by the same half, from 8 to 7.5, to stay parallel to the fill's corner.
        edge.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
        painter.strokePath(edge, QPen(Palette::inkColor(Palette::current().strokeAlpha), 1));
        if (!box_.text_.isEmpty()) return;
        painter.setFont(interfaceFont(fontSize));
        painter.setPen(Palette::textFaintColor());
        painter.drawText(QRectF(rect()).adjusted(sidePadding, endPadding, -sidePadding, -endPadding),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, box_.placeholder_);
    }

private:
    PromptBox& box_;
};

PromptBox::PromptBox(EditorModel& model, QString text, QString placeholder, QWidget* parent)
    : QWidget(parent), model_(model), text_(std::move(text)), placeholder_(std::move(placeholder)) {
    // The box comes first because it is the field's parent.
    box_ = new FieldBox(*this);
    field_ = new MentionField(text_, controller_, box_);
    list_ = new MentionList(this);
    list_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(box_);
    layout->addWidget(list_);
    layout->addStretch(1);
    setFocusProxy(field_);

    // With `this` as the timer's context, a step still waiting when the box is destroyed never
    // runs, which the steps' captured `this` depends on.
    schedule_ = [this](std::chrono::milliseconds delay, std::function<void()> step) {
        QTimer::singleShot(delay, this, std::move(step));
    };
    writeLine_ = [](std::string_view line) { logLine(line); };

    field_->setQueryHandler([this](std::optional<QString> query) { setQuery(std::move(query)); });
    field_->setKeyHandler([this](MentionField::Key key) { return handleKey(key); });
    list_->setPick([this](const MentionOption& option) { pick(option); });
    connect(field_, &MentionField::textEdited, this, &PromptBox::writeText);
    connect(field_->document(), &QTextDocument::contentsChange, this, &PromptBox::followEdit);
    connect(&model_, &EditorModel::projectChanged, this, [this] {
        // The sources go first: the list's options are built from clipRows_, which refreshSources
        // remakes.
        refreshSources();
        refreshList();
    });
    connect(&model_, &EditorModel::selectionChanged, this, &PromptBox::refreshList);
    refreshSources();
    measure();
}

PromptBox::~PromptBox() = default;

void PromptBox::setText(const QString& text) {
    if (text == text_) return;
    // Stored before the field changes, so that if the field reports this text back, writeText
    // finds it equal and textChanged is not emitted twice.
    text_ = text;
    field_->setText(text);
    box_->update();
    measure();
    emit textChanged(text_);
}

// The field already holds this text, so it is not set again; doing that through setText would move
// the caret while the person types.
void PromptBox::writeText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    box_->update();
    measure();
    emit textChanged(text_);
}

std::vector<MentionOption> PromptBox::currentOptions() const {
    // No query differs from an empty one: an empty string still asks for options.
    if (!query_) return {};
    return mentionOptions(*query_, model_.project(), model_.selection(), model_.playhead, clipRows_);
}

int PromptBox::fieldBoxHeight() const {
    // A measured height of 40 gives 66, 120.6 gives 121, and 500 gives 198.
    return static_cast<int>(std::lround(std::clamp(textHeight_, minimumHeight, maximumHeight)));
}

void PromptBox::setQuery(std::optional<QString> query) {
    query_ = std::move(query);
    refreshList();
}

void PromptBox::refreshSources() {
    const Project& project = model_.project();
    clipRows_ = clipMentionRows(project);
    // The field and currentOptions both work from this one clipRows_, so the clip labels the field
    // knows are those of the rows offered.
    field_->setMentionSources(project.assets, clipRows_.labels, MagicMention::markerLabels(project));
}

void PromptBox::refreshList() {
    const std::vector<MentionOption> options = currentOptions();
    std::vector<QString> ids;
    ids.reserve(options.size());
    for (const MentionOption& o : options) ids.push_back(o.id);
    // The highlight survives a refresh that brings the same ids in the same order. Otherwise it
    // goes to the first enabled row: with rows disabled, enabled, enabled it becomes 1, and with
    // none enabled 0.
    if (shownIDs_ != ids) {
        const auto enabled = std::find_if(options.begin(), options.end(), [](const auto& o) { return o.enabled; });
        picked_ = enabled == options.end() ? 0 : static_cast<int>(enabled - options.begin());
    }
    shownIDs_ = std::move(ids);
    list_->setRows(options, picked_);
    list_->setVisible(!options.empty());
}

void PromptBox::measure() {
    const double textWidth = std::max(1.0, width() - 2 * sidePadding);
    const QTextDocument& typed = *field_->document();
    // The field's own layout counts only when its width and text both match; right after a resize
    // its width can still be the old one. An empty text goes to the copy, since the placeholder
    // has to be measured then.
    if (!text_.isEmpty() && typed.textWidth() == textWidth && typed.toPlainText() == text_) {
        // The field lays the text out at the copy's width already (no scroll bar): its height is the
        // copy's, a trailing line break's empty line included.
        textHeight_ = typed.size().height() + 2 * endPadding;
    } else {
        QTextDocument copy;
        copy.setDefaultFont(interfaceFont(fontSize));
        copy.setDocumentMargin(0);
        copy.setTextWidth(textWidth);
        copy.setPlainText(text_.isEmpty() ? placeholder_ : text_ + QLatin1Char(' '));
        textHeight_ = copy.size().height() + 2 * endPadding;
    }
    const int boxHeight = fieldBoxHeight();
    box_->setFixedHeight(boxHeight);
    // The field reaches 5 further out than the text on either side. At a width of 300 the text is
    // measured at 280, while the field starts at 5 and is 290 wide.
    field_->setGeometry(static_cast<int>(sidePadding) - 5, static_cast<int>(endPadding),
                        std::max(0, width() - 2 * (static_cast<int>(sidePadding) - 5)),
                        std::max(0, boxHeight - 2 * static_cast<int>(endPadding)));
}

void PromptBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    measure();
}

bool PromptBox::handleKey(MentionField::Key key) {
    using Key = MentionField::Key;
    const std::vector<MentionOption> options = currentOptions();
    std::vector<int> enabled;
    for (int i = 0; i < static_cast<int>(options.size()); ++i)
        if (options[static_cast<std::size_t>(i)].enabled) enabled.push_back(i);
    switch (key) {
        case Key::up:
        case Key::down: {
            if (options.empty()) return recallHistory(key);
            // A list with no enabled row still takes the arrows, so history is not recalled while
            // the list is showing.
            if (enabled.empty()) return true;
            const auto at = std::find(enabled.begin(), enabled.end(), picked_);
            const std::size_t p = at == enabled.end() ? 0 : static_cast<std::size_t>(at - enabled.begin());
            // Up is a step of size minus one, which avoids going below zero in unsigned
            // arithmetic. With enabled rows 1, 3, 4 and 1 highlighted, Up gives (0 + 2) % 3, row
            // 4; Down from there gives (2 + 1) % 3, row 1.
            const std::size_t step = key == Key::down ? 1 : enabled.size() - 1;
            picked_ = enabled[(p + step) % enabled.size()];
            list_->setRows(options, picked_);
            return true;
        }
        case Key::accept: {
            if (options.empty()) return false;
            if (picked_ >= 0 && picked_ < static_cast<int>(options.size()) &&
                options[static_cast<std::size_t>(picked_)].enabled) {
                pick(options[static_cast<std::size_t>(picked_)]);
            } else {
                // With no enabled row to put in, the key closes the list and is still taken, so it
                // does not reach the text.
                setQuery(std::nullopt);
            }
            return true;
        }
        case Key::escape:
            if (options.empty()) return false;
            setQuery(std::nullopt);
            return true;
        case Key::submit: emit submitted(); return true;
    }
    return false;
}

void PromptBox::pick(const MentionOption& option) {
    if (!option.enabled) return;
    // Copied before the insert, so nothing the insert does to the controller can change where the
    // mention began.
    const std::optional<qsizetype> at = controller_.at;
    controller_.insert(option.name, !option.opensList);
    if (!option.opensList) setQuery(std::nullopt);
    // A row of one item: the mention stands for that item, whatever its name reads as later.
    const std::optional<MagicMention> item = pickedMention(option);
    if (!at || !item || option.opensList) return;
    // The extra 1 is the "@": a five-letter name put in at 4 covers 6 characters and ends at 10.
    MagicMention::Picked pick{{*at, 1 + option.name.size()}, u'@' + option.name, *item};
    if (!pick.standsIn(field_->toPlainText())) return;
    // A new pick replaces any it overlaps, so no two picks claim the same characters.
    std::erase_if(picks_, [&](const MagicMention::Picked& p) { return p.range.intersects(pick.range); });
    picks_.push_back(std::move(pick));
    emit picksChanged();
}

void PromptBox::setPicks(std::vector<MagicMention::Picked> picks) {
    const QString text = field_->toPlainText();
    // Picks are checked against the field's present text, so the owner has to set the text before
    // its picks.
    std::erase_if(picks, [&](const MagicMention::Picked& p) { return !p.standsIn(text); });
    // Setting equal picks emits nothing, which ends the round trip when the owner hands back what
    // picksChanged told it.
    if (picks == picks_) return;
    picks_ = std::move(picks);
    emit picksChanged();
}

// An edit moves the picks after it and forgets those it changed (a restyle, which changes no text,
// keeps them).
void PromptBox::followEdit(int position, int removed, int added) {
    if (picks_.empty()) return;
    const QString text = field_->toPlainText();
    const std::vector<MagicMention::Picked> before = picks_;
    for (MagicMention::Picked& pick : picks_) {
        if (position >= pick.range.end()) continue;
        // An edit wholly before a pick shifts it: with the pick at 10, replacing 2 characters at 3
        // by 5 moves it to 13. An edit that touches the pick leaves its range alone, and the
        // standsIn check below decides whether it stays.
        if (position + removed <= pick.range.location) pick.range.location += added - removed;
    }
    std::erase_if(picks_, [&](const MagicMention::Picked& p) { return !p.standsIn(text); });
    if (picks_ != before) emit picksChanged();
}

bool PromptBox::recallHistory(MentionField::Key key) {
    std::vector<QString> entries;
    for (const auto& entry : model_.magicHistoryEntries()) entries.push_back(QString::fromStdString(entry.text));
    if (entries.empty()) return false;
    const QString current = text_.trimmed();
    const bool up = key == MentionField::Key::up;
    if (current.isEmpty()) {
        if (!up) return false;
        setText(entries.front());
        return true;
    }
    const auto found = std::find(entries.begin(), entries.end(), current);
    // Text that is not a history entry leaves the key to the field, so a request being written is
    // not replaced.
    if (found == entries.end()) return false;
    const std::size_t i = static_cast<std::size_t>(found - entries.begin());
    if (up) {
        // At the last entry Up changes nothing but is still taken. For entries c, b, a with b in
        // the box, Up gives a; Down gives c, and Down again empties the box.
        if (i + 1 < entries.size()) setText(entries[i + 1]);
    } else {
        setText(i > 0 ? entries[i - 1] : QString());
    }
    return true;
}

void PromptBox::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restored window; they must not
    // refill the text or run the checks again.
    if (event->spontaneous()) return;
    prefill();
    // Queued, so the focus is taken from the event loop after the show event is handled, with the
    // prefilled text already in place.
    QMetaObject::invokeMethod(field_, &MentionField::focusAtEnd, Qt::QueuedConnection);
    const auto& args = model_.arguments();
    if (std::find(args.begin(), args.end(), "--magic-esc-test") != args.end()) startEscCheck();
    startTypeCheck();
}

void PromptBox::prefill() {
    const QString t = trimmedSpaces(text_);
    // Line breaks survive the trimming, so a box holding only a line break counts as written in
    // and is left alone.
    if (!t.isEmpty() && t != QLatin1String("@selected")) return;
    const UuidSet& selection = model_.selection();
    const auto& clips = model_.project().clips;
    // Selected ids count only when a clip in the project has them; ids matching no clip do not
    // bring the mention in.
    const bool anyClip = !selection.empty() &&
                         std::any_of(clips.begin(), clips.end(), [&](const Clip& c) { return selection.count(c.id) > 0; });
    setText(anyClip ? QStringLiteral("@selected ") : QString());
}

void PromptBox::startTypeCheck() {
    const auto& args = model_.arguments();
    const auto flag = std::find(args.begin(), args.end(), "--magic-type");
    // The flag needs a value after it; as the last argument it does nothing.
    if (flag == args.end() || std::next(flag) == args.end()) return;
    const QString typed = QString::fromStdString(*std::next(flag));
    schedule_(firstCheckDelay, [this, typed] {
        if (MentionField* field = controller_.textView.data()) field->insertPlainText(typed);
    });
}

void PromptBox::startEscCheck() {
    // Each step reads the query as the field's latest report left it.
    schedule_(firstCheckDelay, [this] {
        MentionField* field = controller_.textView.data();
        if (!field) return;
        field->insertPlainText(QStringLiteral("@"));
        schedule_(checkStepDelay, [this] {
            MentionField* field = controller_.textView.data();
            if (!field) return;
            const bool open = query_.has_value();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(field, &esc);
            schedule_(checkStepDelay, [this, open] {
                MentionField* field = controller_.textView.data();
                if (!field) return;
                const bool closed = !query_.has_value();
                QTextCursor cursor = field->textCursor();
                // The first "@" is removed before another is typed, so the last step sees whether
                // a fresh mention opens the list again after Esc.
                cursor.deletePreviousChar();
                field->setTextCursor(cursor);
                field->insertPlainText(QStringLiteral("@"));
                schedule_(checkStepDelay, [this, open, closed] {
                    if (!controller_.textView) return;
                    const auto word = [](bool b) { return b ? "true" : "false"; };
                    writeLine_(std::string("MENTION ESC open=") + word(open) + " closed=" + word(closed) +
                               " reopened=" + word(query_.has_value()));
                });
            });
        });
    });
}

}  // namespace lumivane
