/*
 * Paints the rows of a font list, each family name in its own typeface. The view asks sizeHint for
 * the space and calls paint for the drawing, while rowFont and shownName turn the empty family
 * into the interface font and a readable label. The selected family is found by comparing it with
 * the model's display text, so the two strings have to match exactly. setSelection only stores the
 * name and asks for no repaint.
 */
#include "inspector/FontRow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

FontRow::FontRow(QObject* parent) : QStyledItemDelegate(parent) {}

QString FontRow::shownName(const QString& family) { return family.isEmpty() ? QStringLiteral("System") : family; }

QFont FontRow::rowFont(const QString& family) {
    QFont font = interfaceFont(14);
    if (!family.isEmpty()) font.setFamily(family);
    return font;
}

void FontRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString family = index.data(Qt::DisplayRole).toString();
    const QRectF row = QRectF(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) {
        QPainterPath back;
        back.addRoundedRect(row, 6, 6);
        painter->fillPath(back, Palette::inkColor(Palette::current().hoverAlpha));
    }
    double right = row.right() - 8;
    if (family == selection_) {
        const QSizeF check = Glyph::frameSize("checkmark", 10);
        Glyph::paint(*painter, QRectF(QPointF(right - check.width(), row.top()), QSizeF(check.width(), row.height())),
                     "checkmark", 10, QFont::Bold, Palette::accentColor());
        right -= check.width() + 6;
    }
    const QFont font = rowFont(family);
    // The text gets what the tick leaves over: in a row 252 wide, a mark 10 wide moves the right
    // edge from 244 to 228, so 220 remain instead of 236. The max stops a very narrow row from
    // giving a negative width.
    const QRectF text(row.left() + 8, row.top(), std::max(0.0, right - row.left() - 8), row.height());
    painter->setFont(font);
    painter->setPen(Palette::textColor());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(font).elidedText(shownName(family), Qt::ElideRight, text.width()));
    painter->restore();
}

QSize FontRow::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {252, rowHeight}; }

}  // namespace lumivane
