#include "app/magic/MagicNoteView.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "app/magic/AppLogo.h"
#include "app/magic/NoteMarkdown.h"
#include "editor/EditorModel.h"
#include "platform/desktop/DesktopOpener.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"
#include "settings/PillButton.h"
#include "settings/ThemedScrollBars.h"

namespace lumivane {

namespace {

void tint(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label.setPalette(palette);
}

// The line height of the note's text: the font's, and 2 points between lines.
int noteLineHeight() { return QFontMetrics(interfaceFont(12.5)).lineSpacing() + 2; }

// The character a reference to one in the note's rich text stands for ("&amp;" …), or none.
std::optional<QChar> entityChar(QStringView name) {
    if (name == u"lt") return QChar(u'<');
    if (name == u"gt") return QChar(u'>');
    if (name == u"amp") return QChar(u'&');
    if (name == u"quot") return QChar(u'"');
    return std::nullopt;
}

// The character of the reference that starts at `at` in `text` and where the reference ends (past its
// ";"); none when no reference the note writes starts there.
std::optional<std::pair<QChar, qsizetype>> entityAt(QStringView text, qsizetype at) {
    if (text[at] != u'&') return std::nullopt;
    const qsizetype semi = text.indexOf(u';', at);
    if (semi <= at) return std::nullopt;
    const std::optional<QChar> ch = entityChar(text.sliced(at + 1, semi - at - 1));
    if (!ch) return std::nullopt;
    return std::pair{*ch, semi + 1};
}

}  // namespace

// The note's body: Select All, End and Ctrl+End take the whole text, and Copy takes what the selection
// reads.
class MagicNoteView::Body : public QTextBrowser {
public:
    explicit Body(MagicNoteView& note) : QTextBrowser(&note), note_(note) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const Qt::KeyboardModifiers held = event->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier);
        if (event->matches(QKeySequence::SelectAll)) {
            note_.completeBody();
            selectAll();
            return;
        }
        if ((event->key() == Qt::Key_End || event->key() == Qt::Key_Home) && held == Qt::NoModifier) {
            QScrollBar* bar = verticalScrollBar();
            if (event->key() == Qt::Key_End) {
                note_.completeBody();
                document()->documentLayout()->blockBoundingRect(document()->lastBlock());  // laid out to its end
                bar->setValue(bar->maximum());
            } else {
                bar->setValue(bar->minimum());
            }
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }

    QMimeData* createMimeDataFromSelection() const override {
        QTextCursor cursor = textCursor();
        // A selection to the end of what is there takes the rest of the text too.
        if (!note_.whole() && cursor.selectionEnd() >= document()->characterCount() - 1) {
            const int from = cursor.selectionStart();
            note_.completeBody();
            cursor = QTextCursor(document());
            cursor.setPosition(from);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            const_cast<Body*>(this)->setTextCursor(cursor);
        }
        auto* data = new QMimeData;
        data->setText(note_.textBetween(cursor.selectionStart(), cursor.selectionEnd()));
        return data;
    }

private:
    MagicNoteView& note_;
};

PlanNote::PlanNote(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setFont(interfaceFont(10.5));
    setTextFormat(Qt::PlainText);
    setContentsMargins(4, 0, 0, 0);
    tint(*this, Palette::textFaintColor());
}

QString MagicNoteView::bodyText(const QString& text, Qt::TextFormat* format) {
    const std::optional<QString> html = noteMarkdownHtml(text);
    if (format) *format = html ? Qt::RichText : Qt::PlainText;
    if (!html) return text;
    // White space and line breaks stay as written; 2 points between lines.
    const int line = noteLineHeight();
    return QStringLiteral("<div style=\"white-space:pre-wrap; line-height:%1px\">").arg(line) + *html +
           QStringLiteral("</div>");
}

MagicNoteView::MagicNoteView(MagicAgent::Note note, EditorModel& model, std::function<void()> close,
                             AgentConnect* connections, QWidget* parent)
    : QWidget(parent), note_(std::move(note)), model_(model), close_(std::move(close)) {
    setObjectName(QStringLiteral("magicNote"));
    setFixedWidth(noteWidth);
    setFocusPolicy(Qt::StrongFocus);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    if (note_.agent) {
        icon_ = new AppLogo(*note_.agent, 18, connections, this);
    } else {
        auto* symbol = new Glyph(QString::fromLatin1(localSymbol), 14, QFont::DemiBold, this);
        symbol->setColor(Palette::textColor());
        symbol->setFixedSize(18, 18);
        symbol->setContentsMargins(0, 0, 0, 2);
        icon_ = symbol;
    }
    header->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* name = new QLabel(title(), this);
    name->setObjectName(QStringLiteral("noteTitle"));
    name->setFont(interfaceFont(12, QFont::DemiBold));
    tint(*name, Palette::textColor());
    header->addWidget(name, 0, Qt::AlignVCenter);
    if (!note_.detail.isEmpty()) {
        detail_ = new QLabel(note_.detail, this);
        detail_->setFont(interfaceFont(11));
        tint(*detail_, Palette::textFaintColor());
        header->addWidget(detail_, 0, Qt::AlignVCenter);
    }
    header->addStretch(1);
    stack->addLayout(header);

    makeBody();
    stack->addWidget(body_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    if (note_.changed) {
        undo_ = new PillButton(QStringLiteral("Undo"), false, false, [this] {
            EditorModel& editor = model_;
            close_();
            editor.undo();
        }, this);
        buttons->addWidget(undo_);
    }
    buttons->addStretch(1);
    done_ = new PillButton(QStringLiteral("Done"), true, false, [this] { close_(); }, this);
    buttons->addWidget(done_);
    stack->addLayout(buttons);

    // The keys act through shortcuts of the note, whatever has focus inside it.
    const auto shortcut = [this](const QKeySequence& keys, std::function<void()> action) {
        auto* key = new QShortcut(keys, this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, std::move(action));
    };
    shortcut(QKeySequence(Qt::Key_Return), [this] { close_(); });
    shortcut(QKeySequence(Qt::Key_Enter), [this] { close_(); });
    shortcut(QKeySequence(Qt::Key_Escape), [this] { close_(); });
    shortcut(QKeySequence(Qt::Key_Space), [this] {
        if (model_.isPlaying()) model_.pause();
        else model_.play();
    });
}

QTextBrowser* MagicNoteView::body() const { return body_; }

void MagicNoteView::makeBody() {
    body_ = new Body(*this);
    body_->setObjectName(QStringLiteral("noteBody"));
    body_->setFrameStyle(QFrame::NoFrame);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    body_->setLineWrapMode(QTextEdit::WidgetWidth);
    body_->setOpenLinks(false);
    body_->setOpenExternalLinks(false);
    body_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    body_->viewport()->setAutoFillBackground(false);
    body_->setFont(interfaceFont(12.5));
    body_->document()->setDefaultFont(body_->font());
    body_->document()->setDocumentMargin(0);
    QPalette palette = body_->palette();
    palette.setColor(QPalette::Text, Palette::textColor());
    palette.setColor(QPalette::Base, Qt::transparent);
    body_->setPalette(palette);
    themeScrollBars(*body_);

    readText();
    const int width = noteWidth - 2 * padding;
    const bool inPieces = plain_.size() > pieceLength;
    if (inPieces) {
        // Its lines are laid out at one width from the first piece on: the bar's room is kept from the
        // start, so that no block has to be laid out again at another width.
        body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        body_->verticalScrollBar()->ensurePolished();
        body_->setLineWrapMode(QTextEdit::FixedPixelWidth);
        body_->setLineWrapColumnOrWidth(width - body_->verticalScrollBar()->sizeHint().width());
    }
    appendPiece();

    // A text of one piece is as tall as it needs, up to the tallest; beyond that it scrolls.
    int height = tallestBody;
    if (!inPieces) {
        // Measured on a copy: the body lays its own document out at its viewport's width, not known yet.
        const std::unique_ptr<QTextDocument> measured(body_->document()->clone());
        measured->setTextWidth(width);
        height = std::min(tallestBody, static_cast<int>(std::ceil(measured->size().height())));
    }
    body_->setFixedSize(width, height);

    connect(body_, &QTextBrowser::anchorClicked, this, [](const QUrl& link) {
        if (isOpenableNoteLink(link.toString())) DesktopOpener::open(link);
    });
    // The keys the note is given scroll its text.
    setFocusProxy(body_);
}

// The text read once, whole: its inline marks (as the note's rich text gives them) become formatted
// runs of the text as it reads; a text that can't be read is one plain run, shown literally.
void MagicNoteView::readText() {
    const QString shown = note_.text.isEmpty() ? QStringLiteral("Done.") : note_.text;
    const std::optional<QString> html = noteMarkdownHtml(shown);
    if (!html) {
        plain_ = shown;
        runs_.push_back({0, plain_.size(), false, false, false, {}});
        return;
    }
    plain_.reserve(html->size());
    Run current;
    const auto close = [&] {
        current.to = plain_.size();
        if (current.to > current.from) runs_.push_back(current);
        current.from = plain_.size();
    };
    const QStringView text(*html);
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'<') {
            const qsizetype end = text.indexOf(u'>', i);
            if (end < 0) break;
            const QStringView tag = text.sliced(i + 1, end - i - 1);
            i = end + 1;
            close();
            if (tag == u"b") current.bold = true;
            else if (tag == u"/b") current.bold = false;
            else if (tag == u"i") current.italic = true;
            else if (tag == u"/i") current.italic = false;
            else if (tag.startsWith(u"code")) current.code = true;
            else if (tag == u"/code") current.code = false;
            else if (tag == u"/a") current.link.clear();
            else if (tag.startsWith(u"a href=\"")) {
                const QStringView rest = tag.sliced(8);
                const qsizetype quote = rest.indexOf(u'"');
                QString address;
                for (qsizetype k = 0; k < (quote < 0 ? rest.size() : quote);) {
                    if (const auto entity = entityAt(rest, k)) {
                        address += entity->first;
                        k = entity->second;
                    } else {
                        address += rest[k++];
                    }
                }
                current.link = address;
            }
            continue;
        }
        if (const auto entity = entityAt(text, i)) {
            plain_ += entity->first;
            i = entity->second;
            continue;
        }
        plain_ += c;
        ++i;
    }
    close();
}

qsizetype MagicNoteView::pieceEnd(const QString& text, qsizetype from) {
    const qsizetype end = from + pieceLength;
    if (end >= text.size()) return text.size();
    const QStringView window = QStringView(text).sliced(from, pieceLength);
    if (const qsizetype line = window.lastIndexOf(u'\n'); line > 0) return from + line + 1;
    if (const qsizetype space = window.lastIndexOf(u' '); space > 0) return from + space + 1;
    return text[end - 1].isHighSurrogate() ? end - 1 : end;
}

bool MagicNoteView::whole() const { return placed_ >= plain_.size(); }

void MagicNoteView::completeBody() {
    while (!whole()) appendPiece();
}

void MagicNoteView::appendPiece() {
    if (whole()) return;
    QTextDocument& document = *body_->document();
    const qsizetype end = pieceEnd(plain_, placed_);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    const bool first = placed_ == 0;
    if (first) {
        QTextBlockFormat lines;
        lines.setLineHeight(noteLineHeight(), QTextBlockFormat::MinimumHeight);
        cursor.setBlockFormat(lines);
    }
    cursor.beginEditBlock();
    while (placed_ < end && run_ < runs_.size()) {
        const Run& run = runs_[run_];
        const qsizetype to = std::min(run.to, end);
        QTextCharFormat format;
        if (run.bold) format.setFontWeight(QFont::Bold);
        if (run.italic) format.setFontItalic(true);
        if (run.code) format.setFontFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
                                              QStringLiteral("monospace")});
        if (!run.link.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(run.link);
            format.setForeground(QColor(QLatin1String(noteLinkColor)));
        }
        cursor.insertText(plain_.sliced(placed_, to - placed_), format);
        placed_ = to;
        if (placed_ >= run.to) ++run_;
    }
    cursor.endEditBlock();
    // The body's own caret, moved on by the first piece, goes back to the start: the note opens on its
    // first line.
    if (first) body_->setTextCursor(QTextCursor(&document));

    // A paragraph longer than a piece goes on in a block of its own from the start of its last line: the
    // lines before are laid out as they would be whole, and the new block starts a line where the
    // paragraph's would start anyway.
    const QTextBlock last = document.lastBlock();
    if (last.length() > pieceLength) {
        document.documentLayout()->blockBoundingRect(last);
        const QTextLayout* layout = last.layout();
        if (layout && layout->lineCount() > 1) {
            const int at = last.position() + layout->lineAt(layout->lineCount() - 1).textStart();
            QTextCursor seam(&document);
            seam.setPosition(at);
            seam.insertBlock();
            seams_.push_back(at);
        }
    }
    postPiece();
}

void MagicNoteView::postPiece() {
    if (whole() || piecePosted_) return;
    piecePosted_ = true;
    // A zero timer runs once a turn of the event loop, after the input and the tool server's sockets.
    QTimer::singleShot(0, this, [this] {
        piecePosted_ = false;
        appendPiece();
    });
}

QString MagicNoteView::textBetween(int from, int to) const {
    QTextCursor cursor(body_->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    const QString selected = cursor.selectedText();
    QString out;
    out.reserve(selected.size());
    auto seam = std::lower_bound(seams_.begin(), seams_.end(), from);
    for (qsizetype i = 0; i < selected.size(); ++i) {
        if (seam != seams_.end() && *seam == from + i) {
            ++seam;
            continue;
        }
        const QChar c = selected[i];
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) out += u'\n';
        else if (c == QChar::Nbsp) out += u' ';
        else out += c;
    }
    return out;
}

QString MagicNoteView::title() const {
    if (!note_.agent) return QStringLiteral("Local");
    return MagicAgent::displayName(*note_.agent);
}

void MagicNoteView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
}

void MagicNoteView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

}  // namespace lumivane
