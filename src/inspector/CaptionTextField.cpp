/*
 * Edits one caption block's words in place, with focus deciding the mode. Gaining focus stores the
 * block in editing_, typing previews against that stored block, and losing focus either finishes
 * the edit or finds cancelled_ set by Escape and just cleans up. block_ meanwhile follows whatever
 * setBlock() hands in. Text put in by the program goes through showText(), whose showing_ flag
 * keeps it from being taken for typing.
 */
#include "inspector/CaptionTextField.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "editor/EditorModel.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr int inset = 7;

}  // namespace

CaptionTextField::CaptionTextField(EditorModel& model, CaptionBlock block, QWidget* parent)
    : QPlainTextEdit(parent), model_(model), block_(std::move(block)) {
    setFrameShape(QFrame::NoFrame);
    setFont(interfaceFont(12, QFont::Medium));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    document()->setDocumentMargin(inset);
    viewport()->setAutoFillBackground(false);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip("The caption's words (Return saves, Escape cancels)");
    // Shown before the signals are connected, so typed() and fitLines() miss it; hence the
    // explicit fitLines() at the end.
    showText(QString::fromStdString(block_.text()));
    connect(this, &QPlainTextEdit::textChanged, this, &CaptionTextField::typed);
    connect(document(), &QTextDocument::contentsChanged, this, &CaptionTextField::fitLines);
    connect(&model_, &EditorModel::captionEditRequestChanged, this, &CaptionTextField::serveRequest);
    fitLines();
}

void CaptionTextField::showText(const QString& text) {
    showing_ = true;
    setPlainText(text);
    showing_ = false;
}

void CaptionTextField::setBlock(CaptionBlock block) {
    block_ = std::move(block);
    if (!hasFocus()) {
        const QString text = QString::fromStdString(block_.text());
        if (toPlainText() != text) showText(text);
    }
    serveRequest();
}

void CaptionTextField::serveRequest() {
    const auto& request = model_.captionEditRequest();
    if (!request || *request != block_.key()) return;
    model_.setCaptionEditRequest(std::nullopt);
    QPointer<CaptionTextField> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->setFocus(Qt::OtherFocusReason);
    });
}

// Picks up a request made before this field existed, which the signal connection can't deliver.
void CaptionTextField::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    serveRequest();
}

void CaptionTextField::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    if (editing_) return;
    editing_ = block_;
    cancelled_ = false;
    if (model_.playhead < block_.start || model_.playhead >= block_.end) model_.seek((block_.start + block_.end) / 2);
}

void CaptionTextField::typed() {
    if (showing_ || !hasFocus() || !editing_) return;
    model_.editCaptionText(*editing_, toPlainText().toStdString());
}

void CaptionTextField::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & Qt::ShiftModifier)) {
        // Saving is done by focusOutEvent(), which this triggers. With Shift the key falls through
        // to the base class and breaks the line.
        clearFocus();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Must be set before clearFocus(), or focusOutEvent() would treat the edit as finished.
        cancelled_ = true;
        model_.cancelLiveEdit();
        showText(QString::fromStdString(block_.text()));
        clearFocus();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CaptionTextField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (cancelled_) {
        editing_.reset();
        cancelled_ = false;
        return;
    }
    if (!editing_) return;
    const CaptionBlock editing = *std::exchange(editing_, std::nullopt);
    cancelled_ = false;
    if (!toPlainText().trimmed().isEmpty()) {
        model_.endLiveEdit();
    } else {
        // Blank text never became a preview, so the preview still holds the last words typed, such
        // as "h" after deleting "hello" backwards; it has to go before the words are cleared.
        model_.cancelLiveEdit();
        model_.commitClearCaptionText({editing});
    }
    // Finished: the field follows the project again.
    const QString text = QString::fromStdString(block_.text());
    if (toPlainText() != text) showText(text);
}

void CaptionTextField::fitLines() {
    // For a plain text edit the document's height counts lines, not pixels. With a line spacing of
    // 15, three lines give 45 + 14 + 2 = 61, and seven lines are held at the height of four.
    const int lines = std::clamp(static_cast<int>(document()->size().height()), 1, 4);
    const int height = lines * fontMetrics().lineSpacing() + 2 * inset + 2;
    if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}

QSize CaptionTextField::sizeHint() const { return {200, height()}; }
QSize CaptionTextField::minimumSizeHint() const { return {60, height()}; }

void CaptionTextField::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before the base class opens its own on the same
        // viewport.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(path, Palette::fieldColor());
        if (hasFocus()) painter.strokePath(path, QPen(Palette::accentColor(), 1));
    }
    QPalette colours = palette();
    colours.setColor(QPalette::Text, Palette::textColor());
    colours.setColor(QPalette::Base, Qt::transparent);
    // Setting a palette asks for another repaint, so doing it on each paint would never settle.
    if (colours != palette()) setPalette(colours);
    QPlainTextEdit::paintEvent(event);
}

}  // namespace lumivane
