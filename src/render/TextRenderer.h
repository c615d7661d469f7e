#pragma once

#include <cstddef>
#include <optional>

#include <QFont>
#include <QPoint>
#include <QSize>

#include "model/TextStyle.h"
#include "render/PlacedImage.h"

namespace lumivane::TextRenderer {

// A title clip's text drawn and placed on a canvas of the given size (its centre at the style's
// x and y), or none when there is nothing to draw (empty text, a box wider or taller than 16383
// pixels). Cached per style and integer canvas size: the cache is emptied whole before a store once
// it holds more than 64 titles. Main thread only (the cache has no lock).
std::optional<PlacedImage> render(const TextStyle& style, double canvasWidth, double canvasHeight);

// The pieces of render, for its callers' checks. Any thread unless noted.

// Points (pixels at 72 dpi) of the title's font on a canvas this high: size × height ÷ 1080.
double fontSize(const TextStyle& style, double canvasHeight);
// The font of the style at `size` points: the family `fontName` (bold when the style is bold),
// else the font whose full name is `fontName`, else the system font (bold or regular).
// Main thread.
QFont font(const TextStyle& style, double size);
// The bitmap around a measured text box: a margin of ⌈size ÷ 4⌉ on each side; none when a side
// falls outside 1...16383.
std::optional<QSize> bitmapSize(double textWidth, double textHeight, double fontSize);
// Where a bitmap of that size sits on the canvas, centred on the style's point: its top-left
// corner, y from the top. Rounded half away from zero, measured from the canvas's lower left.
QPoint placement(QSize bitmap, const TextStyle& style, double canvasWidth, double canvasHeight);
// How many titles the cache holds. Main thread.
std::size_t cachedCount();

}  // namespace lumivane::TextRenderer
