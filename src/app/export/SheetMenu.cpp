/*
 * Draws a button as a sheet field and pops up its QMenu on a click. The symbol takes its room from
 * the left and the chevron from the right, and the label gets what lies between. The setters
 * repaint only when the value differs.
 */
#include "app/export/SheetMenu.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

#include "app/export/SheetField.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

// The base gets an empty action; the menu hangs on the clicked signal instead. The QMenu is a
// child of this widget and is deleted with it.
SheetMenu::SheetMenu(QString label, QString symbol, double height, QWidget* parent)
    : ChromeButton({}, parent), label_(std::move(label)), symbol_(std::move(symbol)), height_(height),
      menu_(new QMenu(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(height_));
    // The point is the widget's bottom left corner in screen coordinates. Here this->height()
    // means the widget's method, not the constructor's parameter.
    connect(this, &QAbstractButton::clicked, this, [this] { menu_->popup(mapToGlobal(QPoint(0, this->height()))); });
}

void SheetMenu::setLabel(QString label) {
    if (label == label_) return;
    label_ = std::move(label);
    update();
}

void SheetMenu::setSymbol(QString symbol) {
    if (symbol == symbol_) return;
    symbol_ = std::move(symbol);
    update();
}

QSize SheetMenu::sizeHint() const {
    const double text = QFontMetricsF(interfaceFont(11.5, QFont::Medium)).horizontalAdvance(label_);
    // 11 of margin on each side, 8 + 12 for the gap and the chevron, 20 more for a symbol. A label
    // 60 wide with a symbol asks for 22 + 60 + 20 + 20 = 122.
    return {static_cast<int>(std::ceil(22 + text + 8 + 12 + (symbol_.isEmpty() ? 0 : 20))), static_cast<int>(height_)};
}

void SheetMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    paintSheetField(painter, bounds, hoverBlend(sheetFieldFill(), sheetFieldHoverFill()), false);
    if (keyboardFocus()) paintSheetFieldKeyRing(painter, bounds);
    double x = 11;
    const double right = bounds.width() - 11;
    if (!symbol_.isEmpty()) {
        const QSizeF frame = Glyph::frameSize(symbol_.toStdString(), 12);
        Glyph::paint(painter, QRectF(x, (bounds.height() - frame.height()) / 2, frame.width(), frame.height()),
                     symbol_.toStdString(), 12, QFont::Medium, Palette::accentColor());
        x += frame.width() + 8;
    }
    const QSizeF chevron = Glyph::frameSize("chevron.down", 8.5);
    QColor chevronColor = Palette::textColor();
    chevronColor.setAlphaF(0.85f);
    Glyph::paint(painter, QRectF(right - chevron.width(), (bounds.height() - chevron.height()) / 2, chevron.width(),
                                 chevron.height()),
                 "chevron.down", 8.5, QFont::Bold, chevronColor);
    const QFont font = interfaceFont(11.5, QFont::Medium);
    painter.setFont(font);
    painter.setPen(Palette::textColor());
    // Leaves 4 free before the chevron. At width 200 without a symbol and with a chevron 10 wide,
    // the label gets 189 - 10 - 4 - 11 = 164.
    const double room = right - chevron.width() - 4 - x;
    const QString shown = QFontMetricsF(font).elidedText(label_, Qt::ElideRight, room);
    painter.drawText(QRectF(x, 0, room, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace lumivane
