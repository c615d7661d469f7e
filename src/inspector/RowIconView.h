#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include "inspector/RowIcon.h"

class QPainter;

namespace lumivane {

// Draws a RowIcon centred in its box: a symbol at 11 points, medium weight; the fade pictures as the
// symbol "arrow.right" (9 points, semibold) and a bar 1.5 wide and 10 tall, 1 apart (bar first for a
// fade-out). The colour is the row's (dim text by default), looked up as it paints.
class RowIconView : public QWidget {
    Q_OBJECT

public:
    explicit RowIconView(RowIcon icon, QWidget* parent = nullptr);

    const RowIcon& icon() const { return icon_; }
    void setIcon(RowIcon icon);
    void setColor(std::function<QColor()> color);

    static void paint(QPainter& painter, const QRectF& box, const RowIcon& icon, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RowIcon icon_;
    std::function<QColor()> color_;
};

}  // namespace lumivane
