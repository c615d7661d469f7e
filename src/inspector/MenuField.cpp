/*
 * Paints a tool button as a field and keeps its text within the space between symbol and chevron.
 * labelRect() works out that space, shownLabel() shortens the label to it and paintEvent() draws
 * the result. sizeHint() adds up the same paddings and glyph widths on its own, so a change of
 * layout has to be made in both places.
 */
#include "inspector/MenuField.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/HoverFade.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr double padding = 11;
constexpr double spacing = 8;
constexpr double symbolSize = 12;
constexpr double chevronSize = 8.5;

}  // namespace

MenuField::MenuField(QString label, double height, std::optional<QString> symbol, QWidget* parent)
    : QToolButton(parent), label_(std::move(label)), height_(height), symbol_(std::move(symbol)),
      hover_(new HoverFade(this)) {
    // The menu is a child of the field and goes away with it.
    setMenu(new QMenu(this));
    setPopupMode(QToolButton::InstantPopup);
    setFont(interfaceFont(11.5));
    // Tab reaches the field but a click does not focus it, so the accent edge follows keyboard
    // use.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(std::ceil(height_)));
    setAccessibleName(label_);
}

void MenuField::setLabel(const QString& label) {
    if (label == label_) return;
    label_ = label;
    setAccessibleName(label_);
    update();
}

void MenuField::setSymbol(std::optional<QString> symbol) {
    symbol_ = std::move(symbol);
    update();
}

QMenu* MenuField::itemsMenu() const { return menu(); }

QRectF MenuField::labelRect() const {
    double left = padding;
    if (symbol_) left += Glyph::frameSize(symbol_->toStdString(), symbolSize).width() + spacing;
    const double right = width() - padding - Glyph::frameSize("chevron.down", chevronSize).width() - 4;
    // With no symbol, a field 100 wide and a chevron 10 wide, the label runs from 11 to 75 and
    // gets 64. In a field too narrow for its fixed parts the right end falls before the left, and
    // the width becomes 0 instead of negative.
    return QRectF(left, 0, std::max(0.0, right - left), height());
}

QString MenuField::shownLabel() const {
    return QFontMetricsF(font()).elidedText(label_, Qt::ElideMiddle, labelRect().width());
}

QSize MenuField::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Measures the full label, not the shortened one, so a field at its hint shows all of it.
    // Rounding up keeps a lost fraction from forcing an ellipsis.
    double width = 2 * padding + metrics.horizontalAdvance(label_) + 4 + Glyph::frameSize("chevron.down", chevronSize).width();
    if (symbol_) width += Glyph::frameSize(symbol_->toStdString(), symbolSize).width() + spacing;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height_))};
}

// Far narrower than most hints need be, so a layout can squeeze the field and let the label
// shorten.
QSize MenuField::minimumSizeHint() const { return {60, static_cast<int>(std::ceil(height_))}; }

void MenuField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath background;
    background.addRoundedRect(bounds, 8, 8);
    painter.fillPath(background, hover_->blend(Palette::fieldColor(), Palette::inkColor(Palette::current().hoverAlpha)));
    // A pen 1 wide is centred on its path, so the half-pixel inset keeps the line inside the
    // widget; the radius shrinks by the same half.
    QPainterPath edge;
    edge.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    painter.strokePath(edge, QPen(hasFocus() ? Palette::accentColor() : Palette::inkColor(0.05), 1));

    if (symbol_) {
        const QSizeF frame = Glyph::frameSize(symbol_->toStdString(), symbolSize);
        Glyph::paint(painter, QRectF(QPointF(padding, 0), QSizeF(frame.width(), height())), symbol_->toStdString(),
                     symbolSize, QFont::Medium, Palette::accentColor());
    }
    painter.setPen(Palette::textColor());
    painter.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter, shownLabel());
    const QSizeF chevron = Glyph::frameSize("chevron.down", chevronSize);
    Glyph::paint(painter, QRectF(QPointF(width() - padding - chevron.width(), 0), QSizeF(chevron.width(), height())),
                 "chevron.down", chevronSize, QFont::Bold, Palette::textDimColor());
}

void MenuField::enterEvent(QEnterEvent* event) {
    hover_->setHovering(true);
    QToolButton::enterEvent(event);
}

void MenuField::leaveEvent(QEvent* event) {
    hover_->setHovering(false);
    QToolButton::leaveEvent(event);
}

}  // namespace lumivane
