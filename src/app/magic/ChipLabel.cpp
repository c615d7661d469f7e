/*
 * Measures and paints a capsule-shaped menu button. sizeHint and paintEvent add up the same
 * paddings, symbol, title and chevron, so a change to one must be made in the other or the content
 * no longer fits the capsule.
 */
#include "app/magic/ChipLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr double sidePadding = 9;
constexpr double spacing = 4;
constexpr double symbolSize = 10;
constexpr double titleSize = 11;
constexpr double chevronSize = 8;

}  // namespace

ChipLabel::ChipLabel(QString symbol, QString title, QWidget* parent)
    : QToolButton(parent), symbol_(std::move(symbol)), title_(std::move(title)) {
    // Opens the menu on the press itself, without a separate click action.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(interfaceFont(titleSize, QFont::Medium));
    // Fixed, so a layout gives the chip exactly its sizeHint; setTitle has to call updateGeometry
    // for the layout to ask again.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title_);
}

void ChipLabel::setTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    setAccessibleName(title_);
    updateGeometry();
    update();
}

// An absent symbol or title takes its spacing with it. With a symbol frame 12 wide, a title of 40
// and a chevron frame of 10, the width is 18 + 10 + 16 + 44 = 88.
QSize ChipLabel::sizeHint() const {
    double width = 2 * sidePadding + Glyph::frameSize("chevron.down", chevronSize).width();
    if (!symbol_.isEmpty()) width += Glyph::frameSize(symbol_.toStdString(), symbolSize).width() + spacing;
    if (!title_.isEmpty()) width += QFontMetricsF(font()).horizontalAdvance(title_) + spacing;
    // This height is the class's constant 24, which hides QWidget::height().
    return {static_cast<int>(std::ceil(width)), static_cast<int>(height)};
}

void ChipLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, Palette::inkColor(0.07));
    if (hasFocus()) painter.strokePath(capsule, QPen(Palette::accentColor(), 1));

    const QColor ink = Palette::chipColor();
    // x is the left edge of the next part. In the example at sizeHint it goes 9, 25, 69, and the
    // chevron ends at 79, leaving 9 at the right.
    double x = sidePadding;
    if (!symbol_.isEmpty()) {
        const QSizeF frame = Glyph::frameSize(symbol_.toStdString(), symbolSize);
        Glyph::paint(painter, QRectF(QPointF(x, 0), QSizeF(frame.width(), bounds.height())), symbol_.toStdString(),
                     symbolSize, QFont::DemiBold, ink);
        x += frame.width() + spacing;
    }
    if (!title_.isEmpty()) {
        const double width = QFontMetricsF(font()).horizontalAdvance(title_);
        painter.setFont(font());
        painter.setPen(ink);
        // One extra unit of width keeps rounding from clipping the last letter; x still advances
        // by the measured width.
        painter.drawText(QRectF(x, 0, width + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
        x += width + spacing;
    }
    QColor chevron = ink;
    // Scales the colour's own alpha rather than replacing it, so a chip colour that is already
    // translucent stays in proportion.
    chevron.setAlphaF(0.7 * chevron.alphaF());
    const QSizeF frame = Glyph::frameSize("chevron.down", chevronSize);
    Glyph::paint(painter, QRectF(QPointF(x, 0), QSizeF(frame.width(), bounds.height())), "chevron.down", chevronSize,
                 QFont::Bold, chevron);
}

}  // namespace lumivane
