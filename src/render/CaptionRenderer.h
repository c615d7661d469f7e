#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>

#include "analysis/CaptionBlock.h"
#include "model/CaptionTrack.h"
#include "render/PlacedImage.h"

namespace lumivane {

// One caption line on screen for a span of timeline time.
struct CaptionLayer {
    double start = 0;
    double end = 0;
    std::vector<std::string> words;
    std::optional<std::int64_t> lit;  // index of the highlighted word
    CaptionStyle style;

    friend bool operator==(const CaptionLayer&, const CaptionLayer&) = default;
};

namespace CaptionRenderer {

// The lines to show for the blocks: with highlighting, one per spoken word, the lit spans tiling
// the block. Main thread (it sets the caption font up on first use, see prepareFont).
std::vector<CaptionLayer> layers(const std::vector<CaptionBlock>& blocks, const CaptionStyle& style);

// One caption line drawn and placed on a frame of the given size, or none (no words, a frame of no
// size, a line wider or taller than 16383 pixels). Drawn images are cached per words, lit word,
// style and integer frame size under one lock; the cache is emptied whole before a store once it
// holds more than 400 lines or the new one would take it past cacheBytes, and a line larger than
// that on its own is not kept. Any thread.
std::optional<PlacedImage> image(const std::vector<std::string>& words, std::optional<std::int64_t> lit,
                                 const CaptionStyle& style, double frameWidth, double frameHeight);

// One caption line drawn (not placed), or none. Any thread; not cached.
std::optional<QImage> draw(const std::vector<std::string>& words, std::optional<std::int64_t> lit,
                           const CaptionStyle& style, double frameWidth, double frameHeight);

// Looks the caption font up once. The font database belongs to the main thread: the first call must
// come from there, and layers() makes it. Later calls, from any thread, do nothing.
void prepareFont();

// The pieces of image and draw, for their callers' checks. Any thread.

// Points (pixels at 72 dpi) of the caption font: the style's size scaled by the frame's short side
// over 1080.
double fontSize(const CaptionStyle& style, double frameWidth, double frameHeight);
// The heavy system font at that size (after prepareFont).
QFont font(double size);
// Where a drawn line of that size sits: centred across, its centre at the style's y from the top but
// kept inside the frame (the top edge wins when it is taller). Top-left corner, y from the top.
QPoint placement(QSize line, const CaptionStyle& style, double frameWidth, double frameHeight);
// How many drawn lines the cache holds, and their pixel bytes.
std::size_t cachedCount();
std::size_t cachedByteCount();
// The most pixel bytes the line cache keeps.
constexpr std::size_t cacheBytes = std::size_t{48} << 20;

}  // namespace CaptionRenderer

}  // namespace lumivane
