#include <cmath>
#include <string>

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include "render/TextRenderer.h"
#include "render/TitleText.h"
#include "render/support/CacheFill.h"
#include "render/support/InkBounds.h"
#include "render/support/TitleStyle.h"

namespace lumivane {
namespace {

using testsupport::inkBounds;
using testsupport::titled;

TEST(TitleGeometry, FontSizeAndMarginsScaleWithTheCanvasHeight) {
    const TextStyle style = titled("Title");
    EXPECT_DOUBLE_EQ(TextRenderer::fontSize(style, 1080), 110);
    EXPECT_DOUBLE_EQ(TextRenderer::fontSize(style, 2160), 220);
    EXPECT_DOUBLE_EQ(TextRenderer::fontSize(style, 720), 110.0 * 720 / 1080);

    // Margin ⌈f/4⌉ around the text box rounded up: 28 at 110 points, 55 at 220 points.
    EXPECT_EQ(TextRenderer::bitmapSize(100.2, 50.0, 110), QSize(56 + 101, 56 + 50));
    EXPECT_EQ(TextRenderer::bitmapSize(100.0, 50.5, 220), QSize(110 + 100, 110 + 51));
    // Every side must lie within 1...16383.
    EXPECT_EQ(TextRenderer::bitmapSize(16383 - 56 + 0.5, 10, 110), std::nullopt);
    EXPECT_EQ(TextRenderer::bitmapSize(16383 - 56 - 0.5, 10, 110), QSize(16383, 66));
    EXPECT_EQ(TextRenderer::bitmapSize(0, 0, 0), std::nullopt);
}

TEST(TitleGeometry, PlacementCentresTheBoxOnTheStylePointFromTheLowerLeft) {
    struct Case {
        double x, y;
        QSize bitmap;
        QPoint expected;  // top-left, y from the top
    };
    const Case cases[] = {
        {0.5, 0.5, {200, 100}, {860, 490}},
        // y 0.1: the centre sits at 90 % of the height measured from the bottom.
        {0.5, 0.1, {200, 100}, {860, 58}},
        // Halves round away from zero in the lower-left frame: 859.5 → 860, 489.5 → 490 from the bottom.
        {0.5, 0.5, {201, 101}, {860, 489}},
        {0.0, 1.0, {200, 100}, {-100, 1030}},
    };
    for (const Case& c : cases) {
        TextStyle style = titled("x");
        style.x = c.x;
        style.y = c.y;
        EXPECT_EQ(TextRenderer::placement(c.bitmap, style, 1920, 1080), c.expected) << c.x << ", " << c.y;
    }
}

TEST(TitleFonts, FamilyThenFullNameThenSystemFont) {
    TextStyle style = titled("x");
    style.fontName = "DejaVu Sans";
    style.bold = false;
    QFont font = TextRenderer::font(style, 40);
    EXPECT_EQ(QFontInfo(font).family(), "DejaVu Sans");
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 40);

    style.bold = true;
    EXPECT_EQ(TextRenderer::font(style, 40).weight(), QFont::Bold);

    // Not a family, but the full name of one of its fonts.
    style.fontName = "DejaVu Sans Mono Oblique";
    style.bold = false;
    font = TextRenderer::font(style, 40);
    EXPECT_EQ(QFontInfo(font).family(), "DejaVu Sans Mono");
    EXPECT_TRUE(QFontInfo(font).italic());

    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    style.fontName = "No Such Typeface";
    style.bold = true;
    font = TextRenderer::font(style, 40);
    EXPECT_EQ(font.family(), system.family());
    EXPECT_EQ(font.weight(), QFont::Bold);
    style.bold = false;
    EXPECT_EQ(TextRenderer::font(style, 40).weight(), QFont::Normal);
}

TEST(TitleRender, ImageIsCentredOnItsPointWithClearMargins) {
    for (const auto& [x, y] : {std::pair{0.5, 0.5}, std::pair{0.25, 0.1}}) {
        TextStyle style = titled("Lumivane");
        style.x = x;
        style.y = y;
        const auto placed = TextRenderer::render(style, 1920, 1080);
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_NEAR(placed->x + placed->image.width() / 2.0, x * 1920, 0.5);
        EXPECT_NEAR(placed->y + placed->image.height() / 2.0, y * 1080, 0.5);

        // The ink sits inside the 28-pixel margin (a little antialiasing aside).
        const QRect ink = inkBounds(placed->image);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), 26);
        EXPECT_GE(ink.top(), 26);
        EXPECT_LE(ink.right(), placed->image.width() - 27);
        EXPECT_LE(ink.bottom(), placed->image.height() - 27);
    }
}

TEST(TitleRender, SizeFollowsTheCanvasHeight) {
    const auto small = TextRenderer::render(titled("Scale"), 1920, 1080);
    const auto large = TextRenderer::render(titled("Scale"), 3840, 2160);
    ASSERT_TRUE(small && large);
    // Text boxes double (each side within rounding); margins go from 28 to 55.
    EXPECT_NEAR(large->image.width() - 110, 2.0 * (small->image.width() - 56), 3);
    EXPECT_NEAR(large->image.height() - 110, 2.0 * (small->image.height() - 56), 3);
}

TEST(TitleRender, LongTextWrapsAtNinetyFourPercentWithCentredLines) {
    const auto oneLine = TextRenderer::render(titled("Words"), 1280, 720);
    std::string text;
    for (int i = 0; i < 12; ++i) text += "Words ";
    text += "End";
    const auto wrapped = TextRenderer::render(titled(text), 1280, 720);
    ASSERT_TRUE(oneLine && wrapped);
    const int margin = int(std::ceil(110.0 * 720 / 1080 * 0.25));
    EXPECT_LE(wrapped->image.width(), int(std::ceil(0.94 * 1280)) + 2 * margin);
    const int lineHeight = oneLine->image.height() - 2 * margin;
    EXPECT_GE(wrapped->image.height() - 2 * margin, 3 * lineHeight - 3);

    // The short last line ("End") is centred, not left-aligned.
    const QImage& image = wrapped->image;
    const QRect last = inkBounds(image.copy(0, image.height() - margin - lineHeight, image.width(), lineHeight));
    ASSERT_FALSE(last.isEmpty());
    EXPECT_LT(last.width(), image.width() / 3);
    EXPECT_NEAR(last.center().x(), image.width() / 2.0, 3);
}

TEST(TitleRender, LineBreaksInTheTextStartNewLines) {
    const auto one = TextRenderer::render(titled("AB"), 1920, 1080);
    const auto two = TextRenderer::render(titled("A\nB"), 1920, 1080);
    ASSERT_TRUE(one && two);
    EXPECT_NEAR(two->image.height() - 56, 2.0 * (one->image.height() - 56), 2);
    EXPECT_LT(two->image.width(), one->image.width());
}

TEST(TitleRender, NothingForEmptyTextOrAnOversizedBox) {
    const std::size_t before = TextRenderer::cachedCount();
    EXPECT_FALSE(TextRenderer::render(titled(""), 1920, 1080));
    EXPECT_FALSE(TextRenderer::render(titled("Huge", 20000), 1920, 1080));
    EXPECT_FALSE(TextRenderer::render(titled("Flat"), 1920, 0));
    EXPECT_EQ(TextRenderer::cachedCount(), before);  // failures are not cached
}

// A text longer than a title keeps is drawn as what it keeps, however it came (the editor cuts the
// titles it takes; a style made elsewhere is cut here). Small letters, so that both fit a picture.
TEST(TitleRender, ATextLongerThanATitleKeepsIsDrawnAsWhatItKeeps) {
    const std::string kept(longestTitleText, 'x');
    const auto shorter = TextRenderer::render(titled(kept, 2), 1920, 1080);
    const auto longer = TextRenderer::render(titled(kept + std::string(40000, 'y'), 2), 1920, 1080);
    ASSERT_TRUE(shorter && longer);
    EXPECT_EQ(longer->image.size(), shorter->image.size());
    EXPECT_TRUE(longer->image == shorter->image);
}

TEST(TitleCache, SameStyleAndIntegerSizeComesFromTheCacheAndTheCapHolds) {
    const auto first = TextRenderer::render(titled("Cached"), 1920, 1080);
    const auto again = TextRenderer::render(titled("Cached"), 1920.7, 1080.2);
    const auto other = TextRenderer::render(titled("Cached"), 1280, 720);
    ASSERT_TRUE(first && again && other);
    EXPECT_EQ(first->image.cacheKey(), again->image.cacheKey());
    EXPECT_NE(first->image.cacheKey(), other->image.cacheKey());

    // Fill until the cache empties itself, then count up to the cap again.
    const auto store = [](std::size_t n) {
        return TextRenderer::render(titled("fill " + std::to_string(n), 20), 640, 360).has_value();
    };
    EXPECT_EQ(testsupport::fillUntilEmptied(store, TextRenderer::cachedCount, 65), 65u);
    EXPECT_EQ(TextRenderer::cachedCount(), 1u);
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(TextRenderer::render(titled("more " + std::to_string(i), 20), 640, 360));
    EXPECT_EQ(TextRenderer::cachedCount(), 65u);
    ASSERT_TRUE(TextRenderer::render(titled("the 66th", 20), 640, 360));
    EXPECT_EQ(TextRenderer::cachedCount(), 1u);
}

}  // namespace
}  // namespace lumivane
