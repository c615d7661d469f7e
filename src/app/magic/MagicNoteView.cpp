#include "app/magic/MagicNoteView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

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

}  // namespace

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
    const int line = QFontMetrics(interfaceFont(12.5)).lineSpacing() + 2;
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

void MagicNoteView::makeBody() {
    body_ = new QTextBrowser(this);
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

    shown_ = note_.text.isEmpty() ? QStringLiteral("Done.") : note_.text;
    appendPiece();

    // A text of one piece is as tall as it needs, up to the tallest; beyond that it scrolls.
    const int width = noteWidth - 2 * padding;
    int height = tallestBody;
    if (placed_ == shown_.size()) {
        // Measured on a copy: the body lays its own document out at its viewport's width, not known yet.
        const std::unique_ptr<QTextDocument> measured(body_->document()->clone());
        measured->setTextWidth(width);
        height = std::min(tallestBody, static_cast<int>(std::ceil(measured->size().height())));
    }
    body_->setFixedSize(width, height);
    const QScrollBar* bar = body_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &MagicNoteView::followScroll);
    connect(bar, &QScrollBar::rangeChanged, this, &MagicNoteView::followScroll);

    connect(body_, &QTextBrowser::anchorClicked, this, [](const QUrl& link) {
        if (isOpenableNoteLink(link.toString())) DesktopOpener::open(link);
    });
    // The keys the note is given scroll its text.
    setFocusProxy(body_);
}

qsizetype MagicNoteView::pieceEnd(const QString& text, qsizetype from) {
    const qsizetype end = from + pieceLength;
    if (end >= text.size()) return text.size();
    const QStringView window = QStringView(text).sliced(from, pieceLength);
    if (const qsizetype line = window.lastIndexOf(u'\n'); line > 0) return from + line + 1;
    if (const qsizetype space = window.lastIndexOf(u' '); space > 0) return from + space + 1;
    return text[end - 1].isHighSurrogate() ? end - 1 : end;
}

void MagicNoteView::appendPiece() {
    if (placed_ >= shown_.size()) return;
    const qsizetype end = pieceEnd(shown_, placed_);
    QString piece = shown_.sliced(placed_, end - placed_);
    const bool first = placed_ == 0;
    placed_ = end;
    // A piece cut at a line break starts a block of its own, which stands for that break.
    if (placed_ < shown_.size() && piece.endsWith(u'\n')) piece.chop(1);
    Qt::TextFormat format = Qt::PlainText;
    const QString text = bodyText(piece, &format);
    if (first) {
        if (format == Qt::RichText)
            body_->setHtml(text);
        else
            body_->setPlainText(text);
        return;
    }
    QTextCursor cursor(body_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    if (format == Qt::RichText)
        cursor.insertHtml(text);
    else
        cursor.insertText(text);
}

void MagicNoteView::followScroll() {
    if (appendPosted_ || placed_ >= shown_.size()) return;
    const QScrollBar* bar = body_->verticalScrollBar();
    if (bar->value() < bar->maximum() - bar->pageStep()) return;
    appendPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            appendPosted_ = false;
            appendPiece();
        },
        Qt::QueuedConnection);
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
