#pragma once

#include <QStyledItemDelegate>

namespace lumivane {

// One row of the font list, drawn by the list's view: the family's name ("System" for the empty name)
// at 14 points in that very family (the interface font for "System"), in the text colour, on one line;
// a "checkmark" (10 points, bold, accent) at the right when it is the selected family. 28 tall, padded
// 8 either side, over a rounded rectangle (radius 6) of ink at the theme's hover opacity while the
// pointer is over it.
//
// Thread contract: main thread only.
class FontRow : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 28;

    explicit FontRow(QObject* parent = nullptr);

    // The family shown as selected (the empty string for the system font).
    void setSelection(const QString& family) { selection_ = family; }
    const QString& selection() const { return selection_; }
    // The name a family is shown by.
    static QString shownName(const QString& family);
    // The font a family's row is drawn in.
    static QFont rowFont(const QString& family);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QString selection_;
};

}  // namespace lumivane
