/*
 * Draws a rounded search field around a frameless line edit, painting the icon and the clear
 * button itself instead of using child widgets. Typing, setText, the clear button and Escape all
 * end in the private update, which refreshes colours, tooltip, layout and painting from the text.
 * Typing is announced from there, while the clear button and Escape announce the emptied text
 * themselves because setText stays silent.
 */
#include "library/LibrarySearchField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

bool saysSpeech(const QString& text) { return text.contains(QChar(0x22)) || text.contains(QChar(0x201C)); }

}  // namespace

LibrarySearchField::LibrarySearchField(QWidget* parent) : QWidget(parent), edit_(new QLineEdit(this)) {
    setFixedHeight(26);
    setCursor(Qt::IBeamCursor);
    edit_->setFrame(false);
    edit_->setFont(interfaceFont(11.5));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    edit_->installEventFilter(this);
    // Focus given to this widget goes to the line edit.
    setFocusProxy(edit_);
    // QLineEdit emits textEdited for the user's edits but not for its own setText, so text set by
    // the program isn't announced as typed.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        update(text, true);
    });
    update({}, false);
}

QString LibrarySearchField::text() const { return edit_->text(); }

void LibrarySearchField::setText(const QString& text) {
    // Setting equal text again would move the cursor to the end and drop the selection.
    if (text != edit_->text()) edit_->setText(text);
    update(text, false);
}

void LibrarySearchField::setPrompt(const QString& prompt) { edit_->setPlaceholderText(prompt); }

void LibrarySearchField::applyColours() {
    QPalette colours = edit_->palette();
    colours.setColor(QPalette::Text, Palette::textColor());
    colours.setColor(QPalette::PlaceholderText, Palette::textFaintColor());
    // This sends a palette change to the line edit, not to this widget, so changeEvent doesn't
    // call itself in a loop.
    edit_->setPalette(colours);
}

void LibrarySearchField::changeEvent(QEvent* event) {
    // A new theme arrives as a new application palette.
    if (event->type() == QEvent::PaletteChange) applyColours();
    QWidget::changeEvent(event);
}

// Hides QWidget::update, so a plain repaint has to be asked for by its full name. The signal comes
// last, when the field already fits the new text.
void LibrarySearchField::update(const QString& text, bool edited) {
    applyColours();
    setToolTip(saysSpeech(text) ? QStringLiteral("Searching what's said in your clips") : QString());
    // The clear button comes and goes with the text while the widget keeps its size, so the layout
    // is redone by hand. The null event is fine because resizeEvent doesn't read it.
    resizeEvent(nullptr);
    QWidget::update();
    if (edited) emit textEdited(text);
}

QRectF LibrarySearchField::iconRect() const { return {9, 0, 14, double(height())}; }
// As tall as the field, so a click above or below the drawn cross clears too.
QRectF LibrarySearchField::clearRect() const { return {width() - 9.0 - 14, 0, 14, double(height())}; }

// At a width of 200 the text starts at 29 and ends at 191 when empty, or at 171 beside the clear
// button. A field too narrow for both gets a text width of 0, not a negative one.
void LibrarySearchField::resizeEvent(QResizeEvent*) {
    const int left = int(iconRect().right()) + 6;
    const int right = edit_->text().isEmpty() ? width() - 9 : int(clearRect().left()) - 6;
    edit_->setGeometry(left, 0, std::max(0, right - left), height());
}

void LibrarySearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a point inwards puts the 1-wide outline wholly inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    painter.fillPath(shape, Palette::fieldColor());
    if (edit_->hasFocus()) {
        QColor outline = Palette::textColor();
        outline.setAlphaF(0.85f);
        painter.setPen(QPen(outline, 1));
        painter.drawPath(shape);
    }
    const bool speech = saysSpeech(edit_->text());
    Glyph::paint(painter, iconRect(), speech ? "text.bubble" : "magnifyingglass", 10.5, QFont::Medium,
                 speech ? Palette::textColor() : Palette::textFaintColor());
    if (!edit_->text().isEmpty())
        Glyph::paint(painter, clearRect(), "xmark.circle.fill", 11, QFont::Normal, Palette::textFaintColor());
}

void LibrarySearchField::mousePressEvent(QMouseEvent* event) {
    if (!edit_->text().isEmpty() && clearRect().contains(event->position())) {
        setText({});
        emit textEdited({});
        // Returns before the focus is touched, so clearing leaves it where it was.
        return;
    }
    edit_->setFocus(Qt::MouseFocusReason);
}

bool LibrarySearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            setText({});
            emit textEdited({});
            edit_->clearFocus();
            // Escape is consumed here, so neither the line edit nor a parent sees it.
            return true;
        }
        // The focus belongs to the line edit but the outline is painted by this widget, which must
        // therefore repaint. The event still goes on to the line edit.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) QWidget::update();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace lumivane
