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
// pixels). Of a text longer than a title keeps (longestTitleText) only what it keeps is drawn.
// Looks the style's font up, so main thread only; see the overload for other threads.
std::optional<PlacedImage> render(const TextStyle& style, double canvasWidth, double canvasHeight);
// The same with the font already looked up by titleFont.
// Drawn pictures are cached per style and integer canvas size under one lock; before a store the
// cache is emptied whole once it holds more than 64 titles or the new one would take it past
// cacheBytes, and a title larger than that on its own is not kept. Any thread.
std::optional<PlacedImage> render(const TextStyle& style, double canvasWidth, double canvasHeight,
                                  const QFont& titleFont);

// The style's font at its size on a canvas this high, or none when the title can't show (empty text,
// a size of 0 or less). Main thread.
std::optional<QFont> titleFont(const TextStyle& style, double canvasHeight);

// The most pixel bytes the title cache keeps.
constexpr std::size_t cacheBytes = std::size_t{64} << 20;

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
// How many titles the cache holds, and their pixel bytes.
std::size_t cachedCount();
std::size_t cachedByteCount();

}  // namespace lumivane::TextRenderer
