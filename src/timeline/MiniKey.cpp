/*
 * Paints small square toggles that show a state set by their owner. The click action goes to the
 * base button, and nothing here flips the state on a click: the owner calls setOn. paintEvent
 * fixes the order, fill first and mark on top, and asks virtual methods for the mark and the
 * colours of the on state, so the letter variant replaces those and shares the rest.
 */
#include "timeline/MiniKey.h"

#include <QPainter>
#include <QPainterPath>

#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"
#include "timeline/ToolbarWash.h"

namespace lumivane {

MiniKey::MiniKey(QString symbol, QString help, std::function<void()> action, QWidget* parent)
    : ChromeButton(std::move(action), parent), symbol_(std::move(symbol)) {
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(20, 20);
    setToolTip(help);
}

void MiniKey::setOn(bool on) {
    // An unchanged value costs no repaint, so an owner can pass the state again on every refresh.
    if (on == on_) return;
    on_ = on;
    update();
}

void MiniKey::setSymbol(QString symbol) {
    if (symbol == symbol_) return;
    symbol_ = std::move(symbol);
    update();
}

QColor MiniKey::onFill() const { return Palette::textColor(); }

// At 0.85 alpha a little of the fill shows through the mark.
QColor MiniKey::onInk() const {
    QColor ink = Palette::onTextColor();
    ink.setAlphaF(0.85);
    return ink;
}

void MiniKey::paintMark(QPainter& painter, const QRectF& frame, const QColor& ink) {
    Glyph::paint(painter, frame, symbol_.toStdString(), 9.5, QFont::DemiBold, ink);
}

void MiniKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, 20, 20);
    // Only the off colours are blended by hover here; when on, the fill and the ink are passed on
    // unblended.
    paintHoverWash(painter, frame, on_ ? onFill() : hoverBlend(Palette::fieldColor(), hoverWash()), 5);
    paintMark(painter, frame, on_ ? onInk() : hoverBlend(Palette::textDimColor(), Palette::textColor()));
}

// The overridden paintMark draws letter_, so setSymbol changes nothing visible on this toggle.
LetterToggle::LetterToggle(QString letter, QColor color, QString help, std::function<void()> action, QWidget* parent)
    : MiniKey(QString(), std::move(help), std::move(action), parent), letter_(std::move(letter)),
      color_(std::move(color)) {}

QColor LetterToggle::onFill() const { return color_.isValid() ? color_ : Palette::textColor(); }

QColor LetterToggle::onInk() const { return QColor::fromRgbF(0, 0, 0, 0.85f); }

void LetterToggle::paintMark(QPainter& painter, const QRectF& frame, const QColor& ink) {
    painter.setFont(interfaceFont(10, QFont::Bold));
    painter.setPen(ink);
    painter.drawText(frame, Qt::AlignCenter, letter_);
}

}  // namespace lumivane
