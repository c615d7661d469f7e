/*
 * Draws a flat button made of a plus sign and a label in one shared ink, and hands the click
 * action to ChromeButton.
 */
#include "timeline/AddTrackButton.h"

#include <QPainter>

#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"
#include "timeline/ToolbarWash.h"

namespace lumivane {

AddTrackButton::AddTrackButton(QString label, std::function<void()> action, QWidget* parent)
    : ChromeButton(std::move(action), parent), label_(std::move(label)) {
    setFocusPolicy(Qt::NoFocus);
    // Built from the member, because the parameter `label` has already been moved from here.
    setToolTip(QStringLiteral("Add %1 Track").arg(label_));
}

void AddTrackButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor wash = hoverBlend(Palette::inkColor(0), hoverWash());
    if (wash.alpha() > 0) painter.fillRect(rect(), wash);
    const QColor ink = hoverBlend(Palette::textFaintColor(), Palette::textColor());
    const QSizeF plus = Glyph::frameSize("plus", 9);
    const QRectF plusBox(12, (height() - plus.height()) / 2, plus.width(), plus.height());
    Glyph::paint(painter, plusBox, "plus", 9, QFont::Bold, ink);
    painter.setFont(interfaceFont(10, QFont::Medium));
    painter.setPen(ink);
    // The text starts 5 points after the plus and ends 12 before the right edge (5 + 12 = 17),
    // matching the 12 on the left.
    painter.drawText(QRectF(plusBox.right() + 5, 0, width() - plusBox.right() - 17, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, label_);
}

}  // namespace lumivane
