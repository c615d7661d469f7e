#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>
#include <string_view>

class QPainter;

namespace lumivane {

// A symbol, by name:
//   - one of LineIcon's names: that line drawing, stroked 1.3 wide (round caps and joins), in a square
//     of side size × 1.2;
//   - "solid": SolidIcon, and "textformat": TextFrameIcon, each 1.3 wide in a frame size × 1.15 wide
//     and size × 0.86 high;
//   - a name of SymbolRegistry: that drawing in a square of side size × 1.2, strokes as heavy as
//     `weight` asks;
//   - any other name: nothing (its frame is still the size × 1.2 square, so layouts don't jump).
// A glyph has no colour of its own: the widget draws in its palette's foreground colour (set by its
// surroundings) unless one is set, and paint() in the colour handed to it.
//
// Other views draw glyphs inside their own painting with paint(). Each look (symbol, size, weight,
// colour, device pixel ratio) is drawn once and kept as a picture, placed on whole device pixels.
class Glyph : public QWidget {
    Q_OBJECT

public:
    explicit Glyph(QString symbol, double size, QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    void setSymbol(QString symbol);
    // A colour of its own, or none to follow the palette's foreground.
    void setColor(std::optional<QColor> color);

    QSize sizeHint() const override;

    // The frame the symbol occupies at `size`.
    static QSizeF frameSize(std::string_view symbol, double size);
    // Draws the symbol centred in `box`, in `color`.
    static void paint(QPainter& painter, const QRectF& box, std::string_view symbol, double size,
                      QFont::Weight weight, const QColor& color);
    // Whether the name draws anything.
    static bool isKnown(std::string_view symbol);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Draws the symbol into `frame`, without the cache.
    static void drawSymbol(QPainter& painter, const QRectF& frame, std::string_view symbol, double size,
                           QFont::Weight weight, const QColor& color);

    QString symbol_;
    double size_;
    QFont::Weight weight_;
    std::optional<QColor> color_;
};

}  // namespace lumivane
