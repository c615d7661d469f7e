/*
 * Paints the inspector's icon and title from two stored strings. display stores them and schedules
 * a repaint, and paintEvent works out the layout from the current width, so a resize needs no
 * extra state.
 */
#include "inspector/InspectorHeader.h"

#include <QFontMetricsF>
#include <QPainter>

#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"
#include "settings/SolidIcon.h"

namespace lumivane {

InspectorHeader::InspectorHeader(QWidget* parent) : QWidget(parent) {
    setFixedHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(interfaceFont(13, QFont::DemiBold));
}

void InspectorHeader::display(const QString& symbol, const QString& title) {
    // The inspector calls this on every refresh, so unchanged text returns early and costs no
    // repaint.
    if (symbol == symbol_ && title == title_) return;
    symbol_ = symbol;
    title_ = title;
    setAccessibleName(title_);
    update();
}

void InspectorHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF iconBox(16, 0, 18, height());
    if (symbol_ == "solid") {
        QRectF frame(0, 0, 15, 11);
        frame.moveCenter(iconBox.center());
        SolidIcon{1.3}.paint(painter, frame, Palette::textDimColor());
    } else {
        Glyph::paint(painter, iconBox, symbol_.toStdString(), 12, QFont::Medium, Palette::textDimColor());
    }
    // The icon box ends at 34 (16 + 18), so the title starts at 43; in a header 320 wide it has
    // 261 before the right padding.
    const QRectF titleBox(iconBox.right() + 9, 0, width() - 16 - iconBox.right() - 9, height());
    painter.setPen(Palette::textColor());
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font()).elidedText(title_, Qt::ElideRight, titleBox.width()));
}

}  // namespace lumivane
