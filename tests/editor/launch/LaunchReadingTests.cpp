// How the launch routine reads its command line, how it writes numbers, and the loop and scrub checks'
// small calculations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/launch/LaunchArguments.h"
#include "editor/launch/LaunchReport.h"
#include "editor/launch/PlaybackChecks.h"
#include "platform/av/MediaReader.h"

namespace lumivane {
namespace {

TEST(LaunchArguments, NumbersMustBeWholeElementsInTheCLocaleForm) {
    struct Case {
        const char* text;
        std::optional<double> read;
    };
    const Case cases[] = {
        {"12.5", 12.5}, {"1e2", 100.0}, {"-3", -3.0}, {"0x10", 16.0},  // strtod's own forms
        {"abc", std::nullopt}, {" 2", std::nullopt}, {"2 ", std::nullopt}, {"2s", std::nullopt},
        {"", std::nullopt},    {"1,5", std::nullopt}, {"--play", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LaunchArguments::parseNumber(c.text), c.read);
    }
}

TEST(LaunchArguments, AValueSwitchReadsTheElementAfterItsFirstOccurrence) {
    const LaunchArguments arguments({"lumivane", "--open", "a.lumi", "--seek", "--play", "--open", "b.lumi", "--rows"});
    EXPECT_EQ(arguments.value("--open"), "a.lumi");
    EXPECT_EQ(arguments.value("--seek"), "--play");
    EXPECT_EQ(arguments.number("--seek"), std::nullopt);
    EXPECT_TRUE(arguments.has("--play"));
    EXPECT_EQ(arguments.value("--rows"), std::nullopt);  // the last element has no value
    EXPECT_FALSE(arguments.has("--pla"));
    EXPECT_TRUE(arguments.path("--open")->is_absolute());
    EXPECT_EQ(arguments.path("--open")->filename(), "a.lumi");
}

TEST(LaunchReport, NumbersAreTheShortestThatReadBackWithADotAlways) {
    EXPECT_EQ(shortestDecimal(0), "0.0");
    EXPECT_EQ(shortestDecimal(12.5), "12.5");
    EXPECT_EQ(shortestDecimal(4.2), "4.2");
    EXPECT_EQ(shortestDecimal(91.0 / 30), "3.033333333333333");
    EXPECT_EQ(shortestDecimal(-7), "-7.0");
    EXPECT_EQ(shortestDecimal(1e20), "1e+20");
    EXPECT_EQ(decimalList({}), "[]");
    EXPECT_EQ(decimalList({4.2, 4.25}), "[4.2, 4.25]");
    EXPECT_EQ(reportText("%.1f|%.0f ms", 2.25, 12.6), "2.2|13 ms");
}

TEST(LoopCheck, TypicalFrameAndGapsAroundWraps) {
    EXPECT_EQ(typicalGap({}), std::nullopt);  // reported as "LOOP typical frame none"
    const std::vector<FrameSample> frames{{10.0, 0.016}, {10.2, 0.05}, {10.4, 0.017}, {11.0, 0.2}};
    EXPECT_EQ(typicalGap(frames), 0.05);  // the upper median of four
    EXPECT_EQ(wrapGapText(10.3, frames), "50 ms");
    EXPECT_EQ(wrapGapText(20.0, frames), "0 ms");  // no sample within half a second
}

TEST(ScrubCheck, AverageColourSamplesEveryEighthPixelOfEveryEighthRow) {
    av::VideoFrame frame;
    frame.width = 16;
    frame.height = 9;
    frame.bytesPerLine = av::VideoFrame::alignedBytesPerLine(frame.width);
    frame.pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(frame.bytesPerLine) * 9, 0);
    // Sampled: rows 0 and 8, columns 0 and 8. Red 200 at (0, 0) and (8, 8); blue 40 everywhere sampled.
    auto pixel = [&](int x, int y) { return frame.pixels->data() + y * frame.bytesPerLine + 4 * x; };
    for (int y : {0, 8})
        for (int x : {0, 8}) pixel(x, y)[0] = 40;
    pixel(0, 0)[2] = 200;
    pixel(8, 8)[2] = 200;
    pixel(1, 1)[1] = 255;  // not sampled
    const auto colour = averageColor(frame);
    ASSERT_TRUE(colour);
    EXPECT_EQ(*colour, (std::array<double, 3>{100, 0, 40}));

    // No pixels, or nothing to sample: no colour (and no colour line).
    EXPECT_EQ(averageColor(av::VideoFrame{}), std::nullopt);
    frame.width = 0;
    EXPECT_EQ(averageColor(frame), std::nullopt);
}

}  // namespace
}  // namespace lumivane
