// Frame grabs and byte comparisons: the comparisons' tables, test bitmaps counted from the bottom, the
// composed pixel, and grabs of generated files (each waits on its completion).
#include <gtest/gtest.h>

#include "render/CompositorTestSupport.h"
#include "selfcheck/kit/FrameGrabs.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using Bytes = FrameBytes;

// Checks byte comparisons, test bitmaps and frame grabs, from pure arithmetic up to decoded video.
// The first tests fill byte arrays by hand, so each expected difference or pixel count can be
// worked out on paper. The bitmap tests then draw rectangles and layers whose positions count
// upwards from the bottom, while the bitmap's rows are stored from the top. The last tests grab
// frames from generated files and compare them with the same byte functions; a grabber that never
// answers covers the time limit.
TEST(FrameComparisons, MeanAndSampledDifferences) {
    struct Case {
        Bytes a, b;
        double mean, sampled;
    };
    Bytes fourteen(14, 0), seventhBy20(14, 0), thirdBy20(14, 0);
    // The sampled comparison looks at every seventh byte. Of 14 bytes it reads positions 0 and 7
    // and divides by 14 / 7 = 2, so a 20 at position 7 gives 10, while a 20 at position 3 goes
    // unseen.
    seventhBy20[7] = 20;
    thirdBy20[3] = 20;
    // The value 999 means that no comparison was possible: empty arrays, different lengths or, for
    // the sampled form, fewer than 7 bytes. A caller testing for a small difference then fails
    // instead of passing on missing data.
    const Case cases[] = {
        {{0, 10}, {10, 0}, 10, 999},  // two bytes: no sampled divisor
        {{}, {}, 999, 999},           // nothing to compare
        {{1}, {1, 2}, 999, 999},      // lengths differ
        {fourteen, seventhBy20, 20.0 / 14, 10},
        {fourteen, thirdBy20, 20.0 / 14, 0},  // not a sampled position
        {{1, 2, 3}, {1, 2, 3}, 0, 999},       // 1 to 6 bytes can't be sampled
        {Bytes(8, 0), Bytes(8, 14), 14, 28},  // 8 bytes: positions 0 and 7 summed, divided by 1
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(meanByteDifference(c.a, c.b), c.mean) << c.a.size() << " bytes";
        EXPECT_DOUBLE_EQ(sampledByteDifference(c.a, c.b), c.sampled) << c.a.size() << " bytes";
    }
}

TestBitmap bitmapWithRow360(const std::function<std::uint8_t(int x)>& red) {
    TestBitmap bitmap(testBitmapBytes, 0);
    // Only the red byte of row 360 is set. Every other byte, alpha included, stays 0, so whatever
    // is counted comes from this row.
    for (int x = 0; x < testBitmapWidth; ++x)
        bitmap[(360 * testBitmapWidth + static_cast<std::size_t>(x)) * 4] = red(x);
    return bitmap;
}

TEST(FrameComparisons, EdgePixelsAndSameColours) {
    // Pixels count only when their value lies between dark and bright. A jump straight from 0 to
    // 255 has none, and the ramp below has four, at x 600 to 603.
    EXPECT_EQ(edgePixelCount(bitmapWithRow360([](int x) { return x >= 640 ? 255 : 0; })), 0) << "a hard edge";
    EXPECT_EQ(edgePixelCount(bitmapWithRow360([](int x) { return x >= 600 && x <= 603 ? 128
                                                                 : x > 603            ? 255
                                                                                      : 0; })),
              4);
    EXPECT_EQ(edgePixelCount(bitmapWithRow360([](int) { return 128; })), 160) << "only x 560 to 719 count";
    EXPECT_EQ(edgePixelCount(TestBitmap(400, 128)), 0) << "not a full test bitmap";

    TestBitmap a(testBitmapBytes, 0), b(testBitmapBytes, 0), c(testBitmapBytes, 0);
    // The point is given as x 20, y 10, and each pixel takes four bytes, so the row is multiplied
    // by the width before x is added.
    const std::size_t at = (10 * testBitmapWidth + 20) * 4;
    a[at] = a[at + 1] = a[at + 2] = 100;
    b[at] = b[at + 1] = b[at + 2] = 113;
    // Red and blue are equal to those in the first bitmap, so green alone decides: one channel too
    // far apart is enough to refuse.
    c[at] = 100, c[at + 1] = 114, c[at + 2] = 100;
    a[at + 3] = 0, b[at + 3] = 255;
    EXPECT_TRUE(sameColourAt({20, 10}, a, b)) << "13 apart, alpha not compared";
    EXPECT_FALSE(sameColourAt({20, 10}, a, c)) << "14 apart in green";
    // The bitmap is compared with itself, so only the position can make the answer false.
    EXPECT_FALSE(sameColourAt({1280, 0}, a, a)) << "outside";
    EXPECT_FALSE(sameColourAt({0, 0}, a, TestBitmap(16, 0))) << "not a full test bitmap";
}

TEST(TestBitmaps, RectanglesCountFromTheBottomAndRowsAreStoredTopFirst) {
    // A red rectangle 4 wide, 2 high, 1 above the bottom; rendered as a 6 × 4 region.
    const QImage image = solidColourImage({1, 0, 0, 1}, QRect(1, 1, 4, 2));
    // The result has the full bitmap size although the region is only 6 × 4; the region fills the
    // top left corner.
    const TestBitmap bitmap = renderTestBitmap(image, 6, 4);
    ASSERT_EQ(bitmap.size(), testBitmapBytes);
    // Rows are a full bitmap width apart, not 6 pixels, because the region lies inside the larger
    // bitmap.
    auto red = [&](int x, int row) { return int{bitmap[(static_cast<std::size_t>(row) * testBitmapWidth + x) * 4]}; };
    auto alpha = [&](int x, int row) {
        return int{bitmap[(static_cast<std::size_t>(row) * testBitmapWidth + x) * 4 + 3]};
    };
    // Region rows top first: y = 3 (above it), 2 and 1 (the rectangle), 0 (below it).
    EXPECT_EQ(red(2, 0), 0);
    // In a region 4 high, stored row r shows y = 3 - r. The rectangle covers y 1 and 2, which are
    // rows 2 and 1.
    EXPECT_EQ(red(2, 1), 255);
    EXPECT_EQ(alpha(2, 1), 255);
    EXPECT_EQ(red(2, 2), 255);
    EXPECT_EQ(red(2, 3), 0);
    // The rectangle starts at x 1 and is 4 wide, so it covers x 1 to 4; 0 and 5 are the nearest
    // columns outside.
    EXPECT_EQ(red(0, 2), 0) << "left of it";
    EXPECT_EQ(red(5, 2), 0) << "right of it";
    EXPECT_EQ(red(2, 4), 0) << "outside the region";

    const TestBitmap whole = renderTestBitmap(solidColourImage({0, 0, 1, 1}, QRect(0, 0, 5000, 5000)), 5000, 5000);
    EXPECT_EQ(whole.size(), testBitmapBytes) << "a region cut to the bitmap";
    // This is the blue byte of the very last pixel, so the cut region still fills the bitmap to
    // its end.
    EXPECT_EQ(whole[testBitmapBytes - 2], 255);
}

TEST(TestBitmaps, SamplePixelIsCountedFromTheBottomLeft) {
    EXPECT_EQ(samplePixelRGBA(instructionOf({plainLayer(RenderLayer::Color{{1, 0, 0, 1}})}, 100, 100), 1, 100, 100),
              (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    // A red layer moved down by half the frame covers the bottom half only: the pixel 18 rows above the
    // bottom is red.
    RenderLayer lower = plainLayer(RenderLayer::Color{{1, 0, 0, 1}});
    // A positive vertical offset moves the layer down, and 0.5 is half the frame's height.
    lower.transform = ClipTransform{1, 0, 0.5, std::nullopt};
    EXPECT_EQ(samplePixelRGBA(instructionOf({lower}, 100, 100), 1, 100, 100),
              (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    RenderLayer upper = lower;
    upper.transform = ClipTransform{1, 0, -0.5, std::nullopt};
    // The opposite case is needed: a fully red frame and a red bottom half give the same pixel,
    // and only this one shows that the sample is not taken from the top.
    EXPECT_EQ(samplePixelRGBA(instructionOf({upper}, 100, 100), 1, 100, 100)[0], 0);
    // Alpha is 0 as well, which sets this result apart from an opaque black pixel.
    EXPECT_EQ(samplePixelRGBA(instructionOf({lower}, 2, 2), 1, 2, 2), (std::array<std::uint8_t, 4>{0, 0, 0, 0}))
        << "a frame too small to hold the pixel";
}

// A grabber that never answers, as a stuck decoder.
class SilentGrabber final : public av::FrameGrabber {
public:
    // The completion is kept but never called, so the grab can only end through its own time
    // limit.
    void requestImage(double, Completion completion) override { held.push_back(std::move(completion)); }
    void cancelAll() override { ++cancels; }
    std::vector<Completion> held;
    int cancels = 0;
};

class FrameGrabs : public MediaFixtureSuite {
protected:
    static MediaAsset assetOf(const fs::path& file) {
        MediaAsset asset;
        asset.id = Uuid::random();
        asset.path = file.string();
        return asset;
    }
    // The clip lasts 2 s, so the times 0.2 and 1.5 used below both fall inside it.
    static fs::path pattern() {
        return fixtures->get("pattern.mp4", joined(videoInput("testsrc2", 320, 180, 30, 2), h264Options(15)));
    }
};

TEST_F(FrameGrabs, SmallGrabsAreAtMost160By90AndRepeatable) {
    const MediaAsset clip = assetOf(pattern());
    const Bytes first = grabSmallFrameBytes(clip, 0.2);
    // The 320 × 180 picture halves exactly to 160 × 90 with four bytes a pixel, 57,600 bytes in
    // all.
    EXPECT_EQ(first.size(), 160u * 90 * 4);
    EXPECT_EQ(meanByteDifference(first, grabSmallFrameBytes(clip, 0.2)), 0) << "the same time twice";
    const Bytes later = grabSmallFrameBytes(clip, 1.5);
    // Different sizes have to stop the test here: the comparison would return 999, and the check
    // for more than 1 would pass without comparing any pixels.
    ASSERT_EQ(later.size(), first.size());
    EXPECT_GT(meanByteDifference(first, later), 1) << "the test pattern moves";
    EXPECT_TRUE(grabSmallFrameBytes(assetOf(fixtures->folder().path() / "absent.mp4"), 0.2).empty());
}

TEST_F(FrameGrabs, PortraitGrabGivesTheTrackSizeOrNothing) {
    const PortraitFrame frame = grabPortraitFrame(pattern());
    // Width and height are those of the video track, not of the smaller picture held in the bytes.
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 180);
    EXPECT_FALSE(frame.bytes.empty());
    // A full row is 90 × 4 = 360 bytes. Zero bytes would pass this check too, hence the one above
    // for bytes that are not empty.
    EXPECT_EQ(frame.bytes.size() % (90 * 4), 0u) << "rows of at most 90 pixels, none padded";

    // A file with sound only has no picture to grab, and both the size and the bytes have to say
    // so.
    const fs::path tone = fixtures->get("tone.m4a", joined(sineInput(48000, 1), aacOptions(1)));
    const PortraitFrame sound = grabPortraitFrame(tone);
    EXPECT_EQ(sound.width, 0);
    EXPECT_EQ(sound.height, 0);
    EXPECT_TRUE(sound.bytes.empty());
}

TEST_F(FrameGrabs, AGrabNotDoneWithinItsLimitGivesNothing) {
    auto grabber = std::make_shared<SilentGrabber>();
    EXPECT_TRUE(grabFrameBytes(grabber, 1.0, std::chrono::milliseconds(1)).empty());
    // The request did reach the grabber, so the empty result comes from the time limit and not
    // from an early return.
    EXPECT_EQ(grabber->held.size(), 1u);
    EXPECT_EQ(grabber->cancels, 1) << "the waiting request is given up";
    // No grabber at all is accepted too and gives the same empty result.
    EXPECT_TRUE(grabFrameBytes(nullptr, 1.0).empty());
}

}  // namespace
}  // namespace lumivane
