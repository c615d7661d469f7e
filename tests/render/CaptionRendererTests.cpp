/*
 * Exercises the path from caption blocks to pictures: blocks are cut into timed layers, the font
 * is sized from the frame, and the words are drawn, placed and cached. The layer tests compare
 * plain spans, and the drawing tests count exact colours in bands of columns. draw yields a bare
 * picture, while image adds a position and goes through the cache. That cache is reached without a
 * renderer object and outlives a single test, so the tests that fill it use texts of their own.
 */
#include <cmath>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/CaptionRenderer.h"
#include "render/support/CacheFill.h"
#include "render/support/InkBounds.h"

namespace lumivane {
namespace {

using testsupport::inkBounds;

// One time fills every numeric field of a word, so a span that lasts until the next word or the
// block's end cannot come from a length stored with the word.
CaptionBlock block(double start, double end, std::vector<std::pair<double, std::string>> words) {
    CaptionBlock b;
    b.start = start;
    b.end = end;
    for (auto& [at, text] : words) b.words.push_back({at, at, text, at, {at}});
    return b;
}

// The part of a layer the timing tests compare. lit is an index into the layer's words, and
// nullopt means that no word is lit.
struct Span {
    double start, end;
    std::optional<std::int64_t> lit;
};

std::vector<Span> spans(const std::vector<CaptionLayer>& layers) {
    std::vector<Span> out;
    for (const CaptionLayer& layer : layers) out.push_back({layer.start, layer.end, layer.lit});
    return out;
}

void expectSpans(const std::vector<CaptionLayer>& layers, const std::vector<Span>& expected) {
    const auto got = spans(layers);
    // A fatal assertion needs a void function and leaves only this one, so the caller carries on.
    // It stops the loop from indexing past the shorter list.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].start, expected[i].start) << i;
        EXPECT_DOUBLE_EQ(got[i].end, expected[i].end) << i;
        EXPECT_EQ(got[i].lit, expected[i].lit) << i;
    }
}

TEST(CaptionLayers, HighlightingLightsEachWordUntilTheNextStarts) {
    CaptionStyle style;
    style.highlight = true;
    const auto layers = CaptionRenderer::layers(
        {block(10, 12, {{10.2, "one"}, {10.8, "two"}, {11.5, "three"}})}, style);
    // The first span starts with the block at 10, not with its word at 10.2, and the last runs to
    // the block's end at 12, so the layers cover the block without a gap.
    expectSpans(layers, {{10, 10.8, 0}, {10.8, 11.5, 1}, {11.5, 12, 2}});
    // Each layer carries the whole line; only the lit index and the times differ between them.
    for (const CaptionLayer& layer : layers) {
        EXPECT_EQ(layer.words, (std::vector<std::string>{"one", "two", "three"}));
        EXPECT_EQ(layer.style, style);
    }

    // Two words starting together: the earlier gets no span, the later is lit from that start.
    expectSpans(CaptionRenderer::layers({block(0, 3, {{0, "a"}, {1, "b"}, {1, "c"}})}, style),
                {{0, 1, 0}, {1, 3, 2}});
    // One word: a single layer, lit.
    expectSpans(CaptionRenderer::layers({block(4, 5, {{4, "solo"}})}, style), {{4, 5, 0}});
}

TEST(CaptionLayers, WithoutHighlightingOneUnlitLayerPerBlock) {
    CaptionStyle style;
    style.highlight = false;
    const auto layers = CaptionRenderer::layers(
        {block(1, 2, {{1, "a"}, {1.5, "b"}}), block(3, 4, {{3, "c"}})}, style);
    // The word starting at 1.5 makes no cut: without highlighting, word times don't divide a
    // block.
    expectSpans(layers, {{1, 2, std::nullopt}, {3, 4, std::nullopt}});
    EXPECT_EQ(layers[0].words, (std::vector<std::string>{"a", "b"}));
}

TEST(CaptionGeometry, FontFollowsTheShortSide) {
    CaptionStyle style;
    style.size = 64;
    // The size is relative to a short side of 1080, so turning the frame upright changes nothing.
    // At 1280 × 720 the factor is 720 ÷ 1080, which makes 64 about 42.67.
    EXPECT_DOUBLE_EQ(CaptionRenderer::fontSize(style, 1920, 1080), 64);
    EXPECT_DOUBLE_EQ(CaptionRenderer::fontSize(style, 1080, 1920), 64);
    EXPECT_DOUBLE_EQ(CaptionRenderer::fontSize(style, 1280, 720), 64.0 * 720 / 1080);
    EXPECT_GE(CaptionRenderer::font(64).weight(), QFont::ExtraBold);
}

TEST(CaptionGeometry, PlacementKeepsTheLineInsideTheFrame) {
    // y is the height of the line's centre as a fraction of the frame, measured from the top;
    // expected is the top left corner. For the first case the centre is at 0.78 × 1080 = 842.4,
    // and the top is 1080 − 188 − 100 = 792.
    struct Case {
        double y;
        QSize line;
        QPoint expected;
    };
    const Case cases[] = {
        // Centre 237.6 above the bottom: 187.6 → 188 from the bottom to the line's lower edge.
        {0.78, {400, 100}, {760, 792}},
        // Odd width: (1920 − 401) ÷ 2 = 759.5 rounds away from zero.
        {0.78, {401, 100}, {760, 792}},
        // Taller than the room below its centre: pushed up to sit on the bottom edge.
        {0.9, {400, 600}, {760, 480}},
        // Taller than the frame: the top edge wins.
        {0.5, {400, 1200}, {760, 0}},
        // Near the top, held so it doesn't leave through the top.
        {0.0, {400, 100}, {760, 0}},
    };
    for (const Case& c : cases) {
        CaptionStyle style;
        style.y = c.y;
        EXPECT_EQ(CaptionRenderer::placement(c.line, style, 1920, 1080), c.expected) << c.y;
    }
}

// Pixels of one colour (opaque, premultiplied) in a band of columns.
int countColour(const QImage& image, QRgb colour, int fromX, int toX) {
    // Only exact matches count, so edge pixels blended with another colour are left out. The
    // column toX itself is not included.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < toX; ++x)
            if (image.pixel(x, y) == colour) ++n;
    return n;
}

TEST(CaptionDraw, LitWordTakesTheHighlightColourAndTheOutlineIsStrokedUnderneath) {
    CaptionStyle style;
    // Text, highlight and outline each get a pure channel, so a pixel's colour tells which of them
    // painted it.
    style.textColor = {0, 0, 1, 1};
    style.highlightColor = {1, 0, 0, 1};
    style.outlineColor = {0, 1, 0, 1};
    style.outline = false;
    // Three equal words make the line symmetric: the middle fifth falls within the lit word at
    // index 1, and the outer thirds hold the unlit ones. The 10 columns of slack allow for glyph
    // edges near the borders.
    const std::vector<std::string> words{"MMM", "MMM", "MMM"};
    const auto plain = CaptionRenderer::draw(words, 1, style, 1920, 1080);
    ASSERT_TRUE(plain);
    const int w = plain->width();
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
    EXPECT_GT(countColour(*plain, red, w * 2 / 5, w * 3 / 5), 100);
    EXPECT_EQ(countColour(*plain, red, 0, w / 3 - 10), 0);
    EXPECT_EQ(countColour(*plain, red, w * 2 / 3 + 10, w), 0);
    EXPECT_GT(countColour(*plain, blue, 0, w / 3), 100);
    EXPECT_GT(countColour(*plain, blue, w * 2 / 3, w), 100);
    EXPECT_EQ(countColour(*plain, green, 0, w), 0);

    // Margin ⌈64 × 0.3⌉ = 20 around the text.
    const QRect ink = inkBounds(*plain);
    // Two pixels less than the margin, as play for glyph edges that reach slightly out of the text
    // box.
    EXPECT_GE(ink.left(), 18);
    EXPECT_GE(ink.top(), 18);

    // Nothing else in the style changes, so any difference from the plain picture comes from the
    // outline.
    style.outline = true;
    const auto outlined = CaptionRenderer::draw(words, 1, style, 1920, 1080);
    ASSERT_TRUE(outlined);
    EXPECT_EQ(outlined->size(), plain->size());  // the outline doesn't change the box
    EXPECT_GT(countColour(*outlined, green, 0, w), 100);
    // The fill is drawn over the outline: the glyphs keep their colours.
    EXPECT_GT(countColour(*outlined, red, w * 2 / 5, w * 3 / 5), 50);
}

TEST(CaptionDraw, LongLinesWrapAtEightySixPercent) {
    CaptionStyle style;
    std::vector<std::string> words(40, "word");
    const auto line = CaptionRenderer::draw(words, std::nullopt, style, 1280, 720);
    const auto one = CaptionRenderer::draw({"word"}, std::nullopt, style, 1280, 720);
    ASSERT_TRUE(line && one);
    // The margin surrounds the text on both sides, so it is taken off twice before text sizes are
    // compared.
    const int margin = int(std::ceil(CaptionRenderer::fontSize(style, 1280, 720) * 0.3));
    // The wrap width here is 0.86 × 1280 = 1100.8, rounded up to 1101.
    EXPECT_LE(line->width() - 2 * margin, int(std::ceil(0.86 * 1280)));
    // Forty words must fill at least three rows; the 3 pixels allow for rounding of the row
    // heights.
    EXPECT_GE(line->height() - 2 * margin, 3 * (one->height() - 2 * margin) - 3);
}

TEST(CaptionImage, NothingWithoutWordsFrameOrRoom) {
    CaptionStyle style;
    EXPECT_FALSE(CaptionRenderer::image({}, std::nullopt, style, 1920, 1080));
    EXPECT_FALSE(CaptionRenderer::image({"a"}, std::nullopt, style, 0, 1080));
    EXPECT_FALSE(CaptionRenderer::image({"a"}, std::nullopt, style, 1920, -1));
    // The short side is 1080, so this size isn't scaled down, and the result is empty rather than
    // a huge picture.
    style.size = 40000;
    EXPECT_FALSE(CaptionRenderer::image({"a"}, std::nullopt, style, 1920, 1080));
}

TEST(CaptionImage, CachedPerFrameSizeAndPlaced) {
    CaptionStyle style;
    const std::vector<std::string> words{"cached", "line"};
    const auto first = CaptionRenderer::image(words, 0, style, 1920, 1080);
    const auto smaller = CaptionRenderer::image(words, 0, style, 1280, 720);
    // Asked for after the smaller frame, so both sizes must be held at once for this to be a hit.
    const auto again = CaptionRenderer::image(words, 0, style, 1920, 1080);
    ASSERT_TRUE(first && smaller && again);
    // Copies of a QImage share their cacheKey until one is modified, while a picture drawn anew
    // gets another, so equal keys show that nothing was redrawn.
    EXPECT_EQ(first->image.cacheKey(), again->image.cacheKey());
    EXPECT_NE(first->image.cacheKey(), smaller->image.cacheKey());
    EXPECT_LT(smaller->image.width(), first->image.width());
    EXPECT_EQ(QPoint(first->x, first->y), CaptionRenderer::placement(first->image.size(), style, 1920, 1080));
}

TEST(CaptionImage, CacheEmptiesPastFourHundredLines) {
    CaptionStyle style;
    // Tiny pictures keep the byte limit out of play, so the number of lines is what empties the
    // cache.
    style.size = 8;
    const auto store = [&](std::size_t n) {
        return CaptionRenderer::image({"w" + std::to_string(n)}, std::nullopt, style, 320, 180).has_value();
    };
    EXPECT_EQ(testsupport::fillUntilEmptied(store, CaptionRenderer::cachedCount, 401), 401u);
    // The line that went past the limit is itself kept, alone in the emptied cache.
    EXPECT_EQ(CaptionRenderer::cachedCount(), 1u);
}

// Long lines on a 4K frame, well under four hundred of them, are past the cache's bytes: it empties
// itself before it would hold more.
TEST(CaptionImage, CacheKeepsWithinItsBytes) {
    CaptionStyle style;
    std::size_t drawn = 0;
    // Drawing twice the cache's capacity means it must have let lines go at least once.
    for (int n = 0; drawn < 2 * CaptionRenderer::cacheBytes; ++n) {
        ASSERT_LT(n, 400);
        // The number makes each line a new text, so none is answered from an earlier one.
        std::vector<std::string> words{"line", std::to_string(n)};
        for (int i = 0; i < 16; ++i) words.push_back("words");
        const auto line = CaptionRenderer::image(words, 1, style, 3840, 2160);
        ASSERT_TRUE(line);
        drawn += static_cast<std::size_t>(line->image.sizeInBytes());
        EXPECT_LE(CaptionRenderer::cachedByteCount(), CaptionRenderer::cacheBytes) << "after " << n + 1 << " lines";
        // The newest line is still held, even when storing it emptied the cache.
        EXPECT_GE(CaptionRenderer::cachedByteCount(), static_cast<std::size_t>(line->image.sizeInBytes()));
    }
}

TEST(CaptionImage, DrawsTheSameOnAnyThread) {
    CaptionStyle style;
    const std::vector<std::string> words{"from", "many", "threads"};
    const auto reference = CaptionRenderer::draw(words, 2, style, 1280, 720);
    ASSERT_TRUE(reference);
    // Declared after the words and style that the tasks capture by reference. Futures from
    // std::async wait for their task when destroyed, so an early return from a failed assertion
    // still ends every task before those go.
    std::vector<std::future<std::optional<PlacedImage>>> running;
    for (int i = 0; i < 6; ++i)
        running.push_back(std::async(std::launch::async, [&, i] {
            // Half of them miss the cache with a frame size of their own.
            const double width = i % 2 ? 1280 : 1280 + i * 0.25 + 1;
            // Odd tasks share the width 1280 and compete for one entry; even ones use 1281, 1281.5
            // and 1282. The short side stays 720, so the font, and with it the expected size, is
            // the same for all.
            return CaptionRenderer::image(words, 2, style, width, 720);
        }));
    for (auto& result : running) {
        const auto placed = result.get();
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->image.size(), reference->size());
    }
}

}  // namespace
}  // namespace lumivane
