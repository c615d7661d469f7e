#include "app/magic/MagicNoteView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/magic/AppLogo.h"
#include "app/magic/NoteMarkdown.h"
#include "editor/EditorModel.h"
#include "platform/desktop/DesktopOpener.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"
#include "settings/PillButton.h"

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
    QString shown = text.isEmpty() ? QStringLiteral("Done.") : text;
    if (shown.size() > longestText) {
        // Cut between characters, never inside a surrogate pair.
        const qsizetype cut = shown[longestText - 1].isHighSurrogate() ? longestText - 1 : longestText;
        shown = shown.left(cut) + QChar(0x2026);
    }
    const std::optional<QString> html = noteMarkdownHtml(shown);
    if (format) *format = html ? Qt::RichText : Qt::PlainText;
    if (!html) return shown;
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

    Qt::TextFormat format = Qt::PlainText;
    const QString shown = bodyText(note_.text, &format);
    body_ = new QLabel(this);
    body_->setObjectName(QStringLiteral("noteBody"));
    body_->setTextFormat(format);
    body_->setText(shown);
    body_->setFont(interfaceFont(12.5));
    body_->setWordWrap(true);
    body_->setOpenExternalLinks(false);
    body_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    tint(*body_, Palette::textColor());
    connect(body_, &QLabel::linkActivated, this, [](const QString& link) {
        if (isOpenableNoteLink(link)) DesktopOpener::open(QUrl(link));
    });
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
