#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QTextLayout>

#include "model/Rgba.h"

namespace lumivane {

// Text laid out for drawing into a bitmap at 72 dpi, so that a font's point size is its size in
// pixels. Lines are centred, break at line breaks in the text and wrap at word boundaries (inside a
// word only when the word alone is wider than the wrap width); each line is as tall as the font's
// line height including its leading.
//
// The cost grows with the text, not faster: a word longer than `longWord` characters that is wider
// than a line (which the platform's layout would measure again to its end for every line it fills)
// is broken on its own, and the text around it laid out apart, with the lines coming out as one
// layout of the whole text gives them. Laying out stops once the lines are taller than any bitmap
// may be (such a block is refused by render()).
//
// Threads: any thread, one block per thread. Fonts themselves are looked up on the main thread
// first (see CaptionRenderer::prepareFont); laying out and drawing with them is then safe anywhere.
class TextBlock {
public:
    // `formats` colour and space out parts of the text; every character should be covered by one
    // with a foreground brush, or it is drawn in the painter's pen colour.
    TextBlock(const QString& text, const QFont& font, const QList<QTextLayout::FormatRange>& formats,
              double wrapWidth);
    ~TextBlock();
    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;

    // A word of more characters than this is laid out on its own when it is wider than a line.
    static constexpr int longWord = 256;

    // The measured size: the widest line, and the lines' heights added up (past the largest bitmap
    // side once the lines go beyond it, which stops the layout).
    double width() const { return width_; }
    double height() const { return height_; }
    // The lines laid out, top to bottom: where each starts in the text and how many characters it holds.
    std::vector<std::pair<int, int>> lineRanges() const;

    // Fills the text in a box `boxWidth` wide whose top-left corner is `origin`, each line centred.
    void draw(QPainter& painter, QPointF origin, double boxWidth) const;
    // Strokes the outlines of the glyphs, placed as draw() places them, with `pen`; nothing is filled.
    void strokeOutline(QPainter& painter, QPointF origin, double boxWidth, const QPen& pen) const;

    // The block drawn into a new bitmap (see makeBitmap) with `margin` pixels on every side, in a box
    // as wide as the block rounded up; with an outline pen its glyphs are stroked first. None when the
    // bitmap's size is refused (see bitmapSize) or it can't be made or painted on.
    std::optional<QImage> render(double margin, const std::optional<QPen>& outline = std::nullopt) const;

    // The bitmap around a text box of that measured size with `margin` pixels on every side, the box
    // rounded up to whole pixels; none when a side falls outside 1...16383.
    static std::optional<QSize> bitmapSize(double width, double height, double margin);
    // A transparent premultiplied bitmap (BGRA in memory) at 72 dpi, or a null image when it can't be
    // made.
    static QImage makeBitmap(int width, int height);
    // An sRGB colour from components 0...1 (held into that range).
    static QColor color(const RGBA& rgba);
    // The text with its line breaks ("\n", "\r\n", "\r") turned into line separators of the layout.
    static QString withLineSeparators(const QString& text);

private:
    // A layout of the text from `start` on, and its lines that are drawn.
    struct Piece {
        std::unique_ptr<QTextLayout> layout;
        int start = 0;
        std::vector<QTextLine> lines;
    };
    // Lays out text[start, end) and keeps its lines from the top while they begin before `stopAt` (an
    // index into the text) and the block is not yet taller than a bitmap may be. Breaking anywhere,
    // the last line is laid out but not kept: its start is the answer (else `end`).
    int layOut(const QString& text, int start, int end, const QList<QTextLayout::FormatRange>& formats,
               bool anywhere, int stopAt);
    QPointF layoutOrigin(QPointF origin, double boxWidth) const;

    QImage device_;  // the 72-dpi device the layout measures against
    QFont font_;
    std::vector<Piece> pieces_;
    // Set once the text is laid out in pieces: the whole text's direction, which each piece keeps.
    std::optional<Qt::LayoutDirection> direction_;
    double wrapWidth_ = 0;
    double width_ = 0;
    double height_ = 0;
};

}  // namespace lumivane
