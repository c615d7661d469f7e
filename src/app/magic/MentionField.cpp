/*
 * An editable text box that shows mentions and typed times in bold and reports the '@' query being
 * typed at the caret. Edits and caret moves lead to reportQuery, which keeps the position of the
 * '@' in the shared controller and posts the query to onQuery_ through the event loop.
 * MentionController::insert goes the other way and replaces the text from that position to the
 * caret with a token. quiet_ holds these reactions back while code changes the text itself, and
 * edits and caret moves go unreported while an input method composes.
 */
#include "app/magic/MentionField.h"

#include <QKeyEvent>
#include <QPalette>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "assistant/MagicTimes.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"
#include "settings/ThemedScrollBars.h"

namespace lumivane {

namespace {

constexpr double fontSize = 12.5;
constexpr int linePadding = 5;  // either side of every line
// Largest distance from the caret back to its '@'. The '@' takes one of the 60, so a query has at
// most 59 UTF-16 units.
constexpr qsizetype queryReach = 60;

// QTextDocument::characterAt gives a paragraph's end as U+2029 and a soft break as U+2028, not as
// '\n', so both forms are tested.
bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

}  // namespace

// Bold over the mentions and typed times. The whole text is parsed once per change of the text (each
// block then takes its part); while an input method composes, the ranges of the last parse stay.
class MentionField::Highlighter : public QSyntaxHighlighter {
public:
    explicit Highlighter(MentionField& field) : QSyntaxHighlighter(field.document()), field_(field) {
        bold_.setFontWeight(QFont::Bold);
    }

    void setSources(SharedList<MediaAsset> media, std::vector<MagicMention::ClipLabel> clips,
                    std::vector<MagicMention::MarkerLabel> markers) {
        media_ = std::move(media);
        clips_ = std::move(clips);
        markers_ = std::move(markers);
        // The cache is keyed by the text alone; without this reset, new sources over an unchanged
        // text would keep the old ranges. During a composition the restyle waits, and the next
        // highlightBlock after it parses again.
        parsed_.reset();
        if (!field_.composing()) rehighlight();
    }

protected:
    void highlightBlock(const QString& block) override {
        if (!field_.composing()) parse();
        const qsizetype start = currentBlock().position();
        const qsizetype end = start + block.size();
        // Ranges count from the start of the document, setFormat from the start of the block. With
        // a block at 10 to 18 and a range 14 to 22, the overlap 14 to 18 becomes setFormat(4, 4).
        for (const Utf16Range& r : ranges_) {
            const qsizetype from = std::max(r.location, start);
            const qsizetype to = std::min(r.end(), end);
            if (from < to) setFormat(static_cast<int>(from - start), static_cast<int>(to - from), bold_);
        }
    }

private:
    void parse() {
        const QString text = document()->toPlainText();
        if (parsed_ && *parsed_ == text) return;
        ranges_.clear();
        for (const auto& found : MagicMention::parse(text, media_, clips_, markers_))
            if (found.range.end() <= text.size()) ranges_.push_back(found.range);
        for (const Utf16Range& r : MagicTimes::highlightRanges(text))
            if (r.end() <= text.size()) ranges_.push_back(r);
        parsed_ = text;
    }

    MentionField& field_;
    QTextCharFormat bold_;
    SharedList<MediaAsset> media_;
    std::vector<MagicMention::ClipLabel> clips_;
    std::vector<MagicMention::MarkerLabel> markers_;
    std::optional<QString> parsed_;  // the text ranges_ belong to
    std::vector<Utf16Range> ranges_;
};

// Needs a live field and an open query, and does nothing when the caret has moved before the '@'.
// With "cut @in", at 4 and the caret at 7, the token "intro" gives "cut @intro", plus a space when
// close is set.
void MentionController::insert(const QString& token, bool close) {
    MentionField* field = textView.data();
    if (!field || !at) return;
    const qsizetype a = *at;
    QTextCursor cursor = field->textCursor();
    const qsizetype c = cursor.position();
    if (c < a) return;
    const QString text = field->text();
    const bool spaceFollows = c < text.size() && text[c] == u' ';
    const QString suffix = close && !spaceFollows ? QStringLiteral(" ") : QString();

    // One typed edit; the write-back and the report follow once the caret stands where it ends.
    field->quiet_ = true;
    cursor.setPosition(static_cast<int>(a));
    cursor.setPosition(static_cast<int>(c), QTextCursor::KeepAnchor);
    cursor.insertText(QLatin1Char('@') + token + suffix);
    // The space already in the text is stepped over instead of doubled: one for the '@', the
    // token's length, one for the space. With the '@' at 4 and a token of 5, the caret lands at
    // 11.
    if (close && suffix.isEmpty()) cursor.setPosition(static_cast<int>(a + token.size() + 2));
    field->setTextCursor(cursor);
    field->quiet_ = false;
    field->textDidChange();
    // Comes after textDidChange, whose reportQuery can find the same '@' again, since a space does
    // not end a query.
    if (close) at.reset();
    if (field->window()->isVisible()) field->setFocus(Qt::OtherFocusReason);
}

MentionField::MentionField(QString text, MentionController& controller, QWidget* parent)
    : QTextEdit(parent), controller_(controller), highlighter_(nullptr) {
    setAcceptRichText(false);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setViewportMargins(linePadding, 0, linePadding, 0);
    viewport()->setAutoFillBackground(false);
    setFont(interfaceFont(fontSize));
    document()->setDefaultFont(font());
    document()->setDocumentMargin(0);
    themeScrollBars(*this);
    applyTheme();

    quiet_ = true;
    setPlainText(text);
    quiet_ = false;
    lastText_ = toPlainText();
    // Owned by the document it is attached to. lastText_ is already set here, so the first restyle
    // is not taken for an edit.
    highlighter_ = new Highlighter(*this);
    controller_.textView = this;

    connect(this, &QTextEdit::textChanged, this, &MentionField::textDidChange);
    connect(this, &QTextEdit::cursorPositionChanged, this, &MentionField::selectionDidChange);
    connect(this, &QTextEdit::selectionChanged, this, &MentionField::selectionDidChange);
    // Queued, so that it runs once control is back in the event loop, when the field may have been
    // placed in a visible window.
    QMetaObject::invokeMethod(this, &MentionField::focusAtEnd, Qt::QueuedConnection);
}

MentionField::~MentionField() = default;

void MentionField::applyTheme() {
    QPalette p = palette();
    p.setColor(QPalette::Text, Palette::textColor());
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
}

QString MentionField::text() const { return toPlainText(); }

// Replaces the text without emitting textEdited. An equal text returns early because setPlainText
// would lose the caret and the undo history; a composition in progress is left alone for the same
// kind of reason.
void MentionField::setText(const QString& text) {
    controller_.textView = this;
    if (composing()) return;
    if (text == toPlainText()) return;
    quiet_ = true;
    setPlainText(text);
    quiet_ = false;
    lastText_ = toPlainText();
    focusAtEnd();
    reportQuery();
}

void MentionField::setMentionSources(SharedList<MediaAsset> media, std::vector<MagicMention::ClipLabel> clips,
                                     std::vector<MagicMention::MarkerLabel> markers) {
    applyTheme();
    highlighter_->setSources(std::move(media), std::move(clips), std::move(markers));
}

// Preedit text lives in the layout of the caret's block and is not yet part of toPlainText.
bool MentionField::composing() const {
    const QTextLayout* layout = textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

// Pairs of document position and length. They are read from the block layouts because a syntax
// highlighter puts its formats there and leaves the document's own character formats unchanged.
std::vector<std::pair<qsizetype, qsizetype>> MentionField::boldRanges() const {
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (r.format.fontWeight() >= QFont::Bold) ranges.emplace_back(block.position() + r.start, r.length);
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

// Walks back from the caret; the nearest '@' decides. "cut @in" with the caret at the end gives
// {4, "in"}, while "me@x" gives none because a letter stands before the '@'. A selection or a line
// break on the way also gives none, but spaces are part of the query.
std::optional<std::pair<qsizetype, QString>> MentionField::queryAtCaret() const {
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) return std::nullopt;
    const qsizetype caret = cursor.position();
    const QTextDocument& doc = *document();
    for (qsizetype p = caret - 1; p >= 0 && caret - p <= queryReach; --p) {
        const QChar c = doc.characterAt(static_cast<int>(p));
        if (isLineBreak(c)) return std::nullopt;
        if (c != u'@') continue;
        if (p > 0) {
            const QChar before = doc.characterAt(static_cast<int>(p - 1));
            if (!before.isSurrogate() && (before.isLetterOrNumber() || before.isMark())) return std::nullopt;
        }
        QString query;
        query.reserve(caret - p - 1);
        for (qsizetype i = p + 1; i < caret; ++i) query += doc.characterAt(static_cast<int>(i));
        return std::pair{p, query};
    }
    return std::nullopt;
}

void MentionField::focusAtEnd() {
    moveCursor(QTextCursor::End);
    // A field on its way out (hidden with the content it belongs to) takes no focus: it would become
    // its window's focus child again, and keys typed into the window would go to it.
    if (window()->isVisible() && isVisible()) setFocus(Qt::OtherFocusReason);
}

// After Escape, dismissed_ holds the position of the '@' that was closed, and the query stays
// closed while the caret still belongs to it. Losing the query or reaching another '@' forgets the
// dismissal. controller_.at is set only while a query is reported, so insert has no effect
// otherwise.
void MentionField::reportQuery() {
    const auto query = queryAtCaret();
    std::optional<QString> reported;
    if (!query) {
        dismissed_.reset();
        controller_.at.reset();
    } else if (dismissed_ == query->first) {
        controller_.at.reset();
    } else {
        dismissed_.reset();
        controller_.at = query->first;
        reported = query->second;
    }
    postQuery(std::move(reported));
}

void MentionField::postQuery(std::optional<QString> query) {
    // Reports of one turn (the text change and the caret move of a keystroke) reach the box once, with
    // the latest value.
    latestQuery_ = std::move(query);
    if (queryPosted_) return;
    queryPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the callback, so that a report made inside it is posted anew.
            queryPosted_ = false;
            if (onQuery_) onQuery_(latestQuery_);
        },
        Qt::QueuedConnection);
}

void MentionField::textDidChange() {
    if (quiet_ || composing()) return;
    // The document announces a restyle as a change too; only a changed text counts.
    const QString now = toPlainText();
    if (now == lastText_) return;
    // Stored before the signal, so that a slot calling setText leaves its own newer value in
    // lastText_.
    lastText_ = now;
    emit textEdited(now);
    const qsizetype p = textCursor().position();
    // An '@' directly left of the caret reopens the query even at the dismissed position, for
    // instance when "@in" is deleted back to "@".
    if (p >= 1 && p <= now.size() && now[p - 1] == u'@') dismissed_.reset();
    reportQuery();
}

void MentionField::selectionDidChange() {
    if (quiet_ || composing()) return;
    reportQuery();
}

// Offers keys to key() first and passes on to QTextEdit what it declines. The keypad flag is
// masked out so that the keypad's Enter counts as unmodified.
void MentionField::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = mods & Qt::ShiftModifier;
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (mods == Qt::NoModifier && key(event->key() == Qt::Key_Up ? Key::up : Key::down)) {
                event->accept();
                return;
            }
            break;
        case Qt::Key_Tab:
            if (mods == Qt::NoModifier) {
                // Called on QWidget because QTextEdit's own override refuses to move the focus
                // while Tab is a typing key in an editable field.
                if (!key(Key::accept)) QWidget::focusNextPrevChild(true);
                event->accept();
                return;
            }
            break;
        case Qt::Key_Backtab:
            QWidget::focusNextPrevChild(false);
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if ((mods & ~Qt::ShiftModifier) != Qt::NoModifier) break;
            // Accepting a choice comes before submitting, so Enter does not send while a choice is
            // taken. Shift rules out only the submit; Shift+Enter can still accept.
            if (key(Key::accept) || (!shift && key(Key::submit))) {
                event->accept();
                return;
            }
            break;  // a line break
        case Qt::Key_Escape:
            if (key(Key::escape)) {
                // The position must be copied before it is reset, as reportQuery compares later
                // queries with it.
                dismissed_ = controller_.at;
                controller_.at.reset();
                postQuery(std::nullopt);
                event->accept();
            } else {
                event->ignore();  // on to the views behind, the popover first
            }
            return;
        default: break;
    }
    QTextEdit::keyPressEvent(event);
}

}  // namespace lumivane
