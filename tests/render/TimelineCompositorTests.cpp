/*
 * Draws small timeline instructions with TimelineCompositor and reads single pixels back to pin
 * down timing, geometry, blending and when a source frame is reused instead of painted. Most tests
 * build an instruction from layers, pass it with a map of source pictures to the compose helper,
 * and compare colours. The others go through a CompositionRequest, renderFrame or composeFrame,
 * because request checks, caption drawing and live threading are tested there. Two pieces of state
 * outlive a single test: the caches of the shared Upscaler, cleared before they are inspected, and
 * the caption font, prepared before a caption is drawn.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CompositorTestSupport.h"
#include "platform/av/DecodedPlanes.h"
#include "platform/av/MediaFile.h"
#include "platform/av/TrackFrameReader.h"
#include "platform/color/SourceColor.h"
#include "render/TimelineCompositor.h"
#include "render/Upscaler.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
using RGBAi = std::array<int, 4>;

// Alpha is part of the comparison, so black here means an opaque black pixel; a transparent,
// unpainted one fails even at a generous colour tolerance.
constexpr RGBAi black{0, 0, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};

// EXPECT rather than ASSERT lets all four channels report, so one failure shows the whole wrong
// colour.
void expectNear(RGBAi actual, RGBAi expected, int tolerance, const std::string& where) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << where << " channel " << c;
}

// The map is keyed by a layer's position in the instruction, not by its track number: a lone layer
// on track 1 finds its picture under key 0. Instructions made of colour layers need no pictures,
// hence the empty default.
av::VideoFrame compose(const TimelineInstruction& in, double t, int w, int h,
                       std::map<std::size_t, av::VideoFrame> pictures = {}) {
    return TimelineCompositor::composeScrubFrame(in, pictures, t, w, h);
}

TEST(TimelineCompositor, LayersShowFromStartUntilEndOverBlack) {
    const auto in = instructionOf({plainLayer(RenderLayer::Color{{1, 0, 0, 1}}, 1, 2)}, 8, 8);
    // 0.99 is 10 ms early, well outside the 0.1 ms by which a request may show a layer ahead of
    // its start. Start counts as inside and end as outside, so two layers that meet at one time
    // never both show there.
    expectNear(pixelAt(compose(in, 0.99, 8, 8), 4, 4), black, 0, "before");
    expectNear(pixelAt(compose(in, 1.0, 8, 8), 4, 4), red, 0, "at start");
    expectNear(pixelAt(compose(in, 2.0, 8, 8), 4, 4), black, 0, "at end");
}

TEST(TimelineCompositor, FramesAreFittedWholeAndCentred) {
    // 160×90 into a 90×160 canvas: scaled by 0.5625, 50.6 pixels high, centred vertically.
    const auto in = instructionOf({plainLayer(RenderLayer::Track{1, ImageOrientation::up})}, 90, 160, {1});
    const auto frame = compose(in, 0, 90, 160, {{0, solidPicture(160, 90, red)}});
    expectNear(pixelAt(frame, 45, 80), red, 0, "centre");
    // The fitted picture spans rows 54.7 to 105.3, as (160 − 50.625) / 2 = 54.69. The probes at
    // 50, 57 and 110 keep more than two rows away from those edges, where a row may be a blend, so
    // a tolerance of 0 can hold.
    expectNear(pixelAt(frame, 0, 57), red, 0, "left edge, inside");
    expectNear(pixelAt(frame, 45, 50), black, 0, "above");
    expectNear(pixelAt(frame, 45, 110), black, 0, "below");
}

TEST(TimelineCompositor, TransformScalesAboutTheCentreAndMovesRightAndDown) {
    RenderLayer layer = plainLayer(RenderLayer::Color{{0, 0, 1, 1}});
    // Offsets are fractions of the canvas: 0.25 of 100 moves the centre 25 pixels, from 50 to 75,
    // right for x and down for y.
    layer.transform = ClipTransform{0.5, 0.25, 0.25, std::nullopt};
    const auto frame = compose(instructionOf({layer}, 100, 100), 0, 100, 100);
    // Half size, centred at (75, 75): covers [50, 100) on both axes.
    expectNear(pixelAt(frame, 60, 60), blue, 0, "inside");
    expectNear(pixelAt(frame, 40, 60), black, 0, "left of it");
    expectNear(pixelAt(frame, 60, 40), black, 0, "above it");
}

TEST(TimelineCompositor, WipeUncoversFromTheLeftWithEasedSpeed) {
    RenderLayer incoming = plainLayer(RenderLayer::Color{{0, 0, 1, 1}});
    incoming.reveal = TransitionEdge{0, 1, TransitionKind::wipe};
    const auto in = instructionOf({plainLayer(RenderLayer::Color{{1, 0, 0, 1}}), incoming}, 100, 10);
    // Half way the easing gives 0.5² × (3 − 1) = 0.5, the same as a linear wipe, so this frame
    // fixes the direction and the sharp edge at x = 50 but not the easing.
    const auto half = compose(in, 0.5, 100, 10);
    expectNear(pixelAt(half, 49, 5), blue, 0, "left of the edge");
    expectNear(pixelAt(half, 50, 5), red, 0, "right of the edge");
    const auto early = compose(in, 0.25, 100, 10);  // 0.25² × (3 − 0.5) = 0.15625
    // The edge lies at x = 15.625. The centre of pixel 15, at 15.5, is left of it and that of
    // pixel 16 is right of it. A linear wipe would have reached 25 and turned pixel 16 blue.
    expectNear(pixelAt(early, 15, 5), blue, 0, "eased");
    expectNear(pixelAt(early, 16, 5), red, 0, "eased");
    expectNear(pixelAt(compose(in, 1.0, 100, 10), 99, 5), blue, 0, "done");
}

TEST(TimelineCompositor, GradeCubeThenOpacityOverTheLayersBelow) {
    // With one output for all entries the result doesn't depend on how the cube is indexed or
    // interpolated, so the test sees just whether and when it is applied.
    auto cube = std::make_shared<GradeCube>();
    for (std::size_t i = 0; i < GradeCube::entryCount; ++i) {
        cube->rgba[i * 4 + 0] = 0;
        cube->rgba[i * 4 + 1] = 1;  // everything green
        cube->rgba[i * 4 + 2] = 0;
        cube->rgba[i * 4 + 3] = 1;
    }
    RenderLayer graded = plainLayer(RenderLayer::Color{{1, 0, 0, 1}});
    graded.cube = cube;
    graded.fadeIn = 2;  // opacity 0.5 at t = 1
    const auto in = instructionOf({plainLayer(RenderLayer::Color{{0, 0, 1, 1}}), graded}, 8, 8);
    // Red becomes green in the cube and is then mixed half and half with the blue below. Were the
    // cube applied after the mix, the blue would be gone and the pixel pure green. Half of 255 is
    // 127.5, so the tolerance of 1 accepts either rounding.
    expectNear(pixelAt(compose(in, 1.0, 8, 8), 3, 3), RGBAi{0, 128, 128, 255}, 1, "half green over blue");
}

TEST(TimelineCompositor, OrientationTurnsFramesUpright) {
    // Stored 40×20: left half red, right half blue; shown turned a quarter clockwise, so 20×40 with the
    // stored left edge on top.
    const auto picture = pictureOf(40, 20, [](int x, int) { return x < 20 ? red : blue; });
    const auto in = instructionOf({plainLayer(RenderLayer::Track{1, ImageOrientation::right})}, 20, 40, {1});
    const auto frame = compose(in, 0, 20, 40, {{0, picture}});
    expectNear(pixelAt(frame, 10, 5), red, 0, "top");
    expectNear(pixelAt(frame, 10, 35), blue, 0, "bottom");
    // The opposite turn puts the stored right edge on top, so the same probe must now find blue.
    // This catches the two quarter turns being swapped.
    const auto left = instructionOf({plainLayer(RenderLayer::Track{1, ImageOrientation::left})}, 20, 40, {1});
    expectNear(pixelAt(compose(left, 0, 20, 40, {{0, picture}}), 10, 5), blue, 0, "a quarter the other way");
}

TEST(TimelineCompositor, LogLayersGoThroughTheLogCube) {
    RenderLayer layer = plainLayer(RenderLayer::Track{1, ImageOrientation::up});
    layer.color = SourceColor::appleLog;
    const auto frame = compose(instructionOf({layer}, 8, 8, {1}), 0, 8, 8, {{0, solidPicture(8, 8, {128, 128, 128, 255})}});
    // The expected grey comes from the conversion function itself. Its first channel stands for
    // all three, so the comparison also demands that a neutral input stays neutral; the tolerance
    // of 2 leaves room for sampling the cube and rounding to bytes.
    const auto expected = SourceColors::logToBT709(SourceColor::appleLog, {128 / 255.0, 128 / 255.0, 128 / 255.0});
    const int value = static_cast<int>(std::lround(expected[0] * 255));
    expectNear(pixelAt(frame, 4, 4), RGBAi{value, value, value, 255}, 2, "grey through the cube");
}

TEST(TimelineCompositor, MissingPicturesLeaveTheLayerOutAndTheFrameIsStillMade) {
    const auto in = instructionOf({plainLayer(RenderLayer::Color{{1, 0, 0, 1}}),
                                   plainLayer(RenderLayer::Track{7, ImageOrientation::up})},
                                  8, 8, {7});
    // The request carries no source frame for track 7, so that layer has nothing to draw. The
    // result must still be a frame with the red layer, not a failure.
    TimelineCompositor compositor;
    av::CompositionRequest request;
    request.instruction = &in;
    request.renderWidth = request.renderHeight = 8;
    auto frame = compositor.compose(request);
    ASSERT_TRUE(frame);
    expectNear(pixelAt(*frame, 4, 4), red, 0, "the colour layer alone");
    expectNear(pixelAt(TimelineCompositor::renderFrame(in, 0, 8, 8), 4, 4), red, 0, "renderFrame skips frames");

    // A plain base instruction has no timeline layers to draw. The compositor must answer with no
    // frame rather than a black one.
    av::VideoCompositionInstruction other({}, {});
    request.instruction = &other;
    EXPECT_FALSE(compositor.compose(request)) << "an instruction of another kind";
    // The valid instruction goes back in first, so the zero width alone is what makes the next
    // request fail.
    request.instruction = &in;
    request.renderWidth = 0;
    EXPECT_FALSE(compositor.compose(request)) << "no output size";
}

TEST(TimelineCompositor, RequestTimesShowLayersStartingJustAfter) {
    const auto in = instructionOf({plainLayer(RenderLayer::Color{{1, 0, 0, 1}}, 1.00005, 2)}, 4, 4);
    TimelineCompositor compositor;
    av::CompositionRequest request;
    request.instruction = &in;
    request.renderWidth = request.renderHeight = 4;
    // The layer starts 0.05 ms after this time. Compared strictly it would not have begun and the
    // frame would be black.
    request.compositionTime = 1.0;
    expectNear(pixelAt(*compositor.compose(request), 1, 1), red, 0, "within 0.1 ms");
}

TEST(TimelineCompositor, OnlyFramesGrowingByMoreThanOnePercentAreUpscaled) {
    // The upscaler is shared by the whole process, so keys left by earlier tests would otherwise
    // show up in the list compared below.
    Upscaler::shared().clearCaches();
    const auto picture = solidPicture(100, 75, red);
    const auto in = instructionOf({plainLayer(RenderLayer::Track{1, ImageOrientation::up})}, 400, 300, {1}, true);
    const auto frame = compose(in, 0, 400, 300, {{0, picture}});
    expectNear(pixelAt(frame, 200, 150), red, 1, "upscaled");
    // The key names the source and target sizes, here a growth of 4 on both axes. Exactly one
    // entry proves that the upscaler ran, which the flat red pixel can't tell.
    EXPECT_EQ(Upscaler::shared().scalerKeys(), std::vector<std::string>{"100x75>400x300"});

    Upscaler::shared().clearCaches();
    // The canvas height is 75.75 so that both axes grow by exactly 1.01. With a height of 75 the
    // fit would take the smaller factor, 1.0, and the limit itself would go untested.
    const auto exact = instructionOf({plainLayer(RenderLayer::Track{1, ImageOrientation::up})}, 101, 75.75, {1}, true);
    compose(exact, 0, 101, 75, {{0, picture}});
    EXPECT_TRUE(Upscaler::shared().scalerKeys().empty()) << "f = 1.01 is scaled plainly";
}

TEST(TimelineCompositor, CaptionsAreDrawnInOutputPixelsAfterTheOffset) {
    CaptionRenderer::prepareFont();
    CaptionStyle style;
    style.y = 0.5;
    style.size = 200;
    // Without outline and highlight, the caption adds nothing but its white text, which the pixel
    // count below relies on.
    style.outline = false;
    style.highlight = false;
    CaptionLayer caption{0, 5, {"HELLO"}, std::nullopt, style};
    // An 800×200 canvas seen through a 400×200 window at x 400: half-size layers, red on the canvas's
    // left half and blue on its right half.
    RenderLayer left = plainLayer(RenderLayer::Color{{1, 0, 0, 1}});
    left.transform = ClipTransform{0.5, -0.25, 0, std::nullopt};
    RenderLayer right = plainLayer(RenderLayer::Color{{0, 0, 1, 1}});
    right.transform = ClipTransform{0.5, 0.25, 0, std::nullopt};
    const auto in = instructionOf({left, right}, 800, 200, {}, false, {caption}, 400, 0);
    const auto frame = TimelineCompositor::renderFrame(in, 1, 400, 200);
    // Output x 5 is canvas x 405, inside the right layer, which covers 400 to 800 across and 50 to
    // 150 down. Row 20 is therefore above it.
    expectNear(pixelAt(frame, 5, 100), blue, 0, "the window shows the canvas's right half");
    expectNear(pixelAt(frame, 5, 20), black, 0, "above the half-size layer");
    // Neither red nor blue has any green, so a high green channel picks out caption pixels alone.
    // Top and bottom start at the opposite ends so that the first lit pixel sets both.
    int lit = 0, top = 200, bottom = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            if (pixelAt(frame, x, y)[1] > 200) {
                ++lit;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(lit, 50) << "white caption text";
    EXPECT_NEAR((top + bottom) / 2.0, 100, 15) << "centred on the output's middle";
}

// An opaque frame of the output's size, drawn untouched, is handed on sharing its pixels (a copy of a
// very large frame costs as much memory again); anything that changes a pixel paints a new frame.
TEST(TimelineCompositor, AnUntouchedFullFrameIsHandedOnAndEverythingElseIsPainted) {
    // Each position has its own colour, and the largest value is 240, so a shift, a scaling or a
    // blend shows up and no channel overflows a byte.
    auto picture = pictureOf(16, 8, [](int x, int y) { return std::array<int, 4>{x * 16, y * 32, (x + y) * 8, 255}; });
    picture.opaque = true;
    const RenderLayer track = plainLayer(RenderLayer::Track{1, ImageOrientation::up});
    auto composeWith = [&](std::vector<RenderLayer> layers, const av::VideoFrame& frame, int width = 16,
                           int height = 8, std::vector<CaptionLayer> captions = {}) {
        std::map<std::size_t, av::VideoFrame> pictures;
        // The map must be filled before the layers are moved into the instruction, since it needs
        // their kinds and positions.
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i].isFrameSource()) pictures[i] = frame;
        const auto in = instructionOf(std::move(layers), 16, 8, {1}, false, std::move(captions));
        return compose(in, 0.5, width, height, pictures);
    };
    auto sameBytes = [](const av::VideoFrame& a, const av::VideoFrame& b) {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (pixelAt(a, x, y) != pixelAt(b, x, y)) return false;
        return a.width == b.width && a.height == b.height;
    };

    const auto passed = composeWith({track}, picture);
    // This compares the buffers' addresses, not their contents: equal means that no copy was made.
    // The time is still set to the composed time.
    EXPECT_EQ(passed.pixels, picture.pixels) << "shared, not copied";
    EXPECT_DOUBLE_EQ(passed.time, 0.5);
    EXPECT_TRUE(passed.opaque);
    // The same pixels as painting it: under it, a clear colour layer makes the compositor paint.
    const auto painted = composeWith({plainLayer(RenderLayer::Color{{0, 0, 0, 0}}), track}, picture);
    EXPECT_NE(painted.pixels, picture.pixels);
    EXPECT_TRUE(sameBytes(passed, painted)) << "handing on changes no pixel";

    RenderLayer faded = track;
    faded.fadeIn = 1;
    RenderLayer moved = track;
    moved.transform = ClipTransform{1, 0.25, 0, std::nullopt};
    RenderLayer wiped = track;
    wiped.reveal = TransitionEdge{0, 1, TransitionKind::wipe};
    RenderLayer log = track;
    log.color = SourceColor::appleLog;
    auto seeThrough = picture;
    // The copy refers to the same pixel buffer and differs in the flag alone, so the flag, not the
    // alpha values, decides whether the frame may be handed on.
    seeThrough.opaque = false;
    CaptionRenderer::prepareFont();
    CaptionStyle style;
    style.size = 40;
    // The checks after the loop pick cases by index, so a new case belongs at the end.
    const struct {
        const char* what;
        av::VideoFrame frame;
    } painting[] = {
        {"faded in halfway", composeWith({faded}, picture)},
        {"moved right", composeWith({moved}, picture)},
        {"halfway through a wipe", composeWith({wiped}, picture)},
        {"through the log cube", composeWith({log}, picture)},
        {"a picture that may be see-through", composeWith({track}, seeThrough)},
        {"an output of another size", composeWith({track}, picture, 8, 4)},
        {"a caption over it", composeWith({track}, picture, 16, 8, {CaptionLayer{0, 5, {"HI"}, std::nullopt, style}})},
    };
    for (const auto& c : painting) {
        EXPECT_NE(c.frame.pixels, picture.pixels) << c.what;
        // A frame without any pixels would also differ from the picture's buffer, so it is ruled
        // out separately.
        EXPECT_NE(c.frame.pixels, nullptr) << c.what;
    }
    EXPECT_FALSE(sameBytes(painting[0].frame, picture)) << "a half-faded frame is darker";
    // A quarter of 16 moves the picture 4 pixels, which leaves columns 0 to 3 black. The wipe
    // below stands at x = 8, short of the probe at 12.
    expectNear(pixelAt(painting[1].frame, 1, 1), black, 0, "the moved frame uncovers black on the left");
    expectNear(pixelAt(painting[2].frame, 12, 4), black, 0, "the wipe has not reached the right yet");
    EXPECT_TRUE(sameBytes(painting[4].frame, picture)) << "an opaque picture not known to be one looks the same";
    EXPECT_EQ(painting[5].frame.width, 8);
}

// A live frame is drawn on a few threads, a frame for export on as many as there are: both give the same
// pixels, the layers and a caption across the rows where the work is split.
TEST(TimelineCompositor, ALiveFrameIsTheFrameDrawnForExport) {
    const auto picture = pictureOf(320, 180, [](int x, int y) { return std::array<int, 4>{x % 256, y, (x * y) % 256, 255}; });
    RenderLayer under = plainLayer(RenderLayer::Track{1, ImageOrientation::up});
    RenderLayer over = under;
    over.transform = ClipTransform{0.5, 0.1, 0.05, std::nullopt};
    over.fadeIn = 1;  // halfway at 0.5 s: drawn over the layer below
    CaptionRenderer::prepareFont();
    CaptionStyle style;
    style.size = 60;
    const auto in = instructionOf({under, over}, 640, 480, {1}, false, {CaptionLayer{0, 5, {"LIVE"}, std::nullopt, style}});
    const auto pictureFor = [&](std::size_t, const RenderLayer&) { return std::optional<av::VideoFrame>(picture); };
    // Guards the test itself: a frame of less than two tasks' worth of pixels might not be split
    // when live, and the comparison would then prove little.
    ASSERT_GT(std::int64_t{640} * 480, 2 * TimelineCompositor::livePixelsPerTask);
    const auto live = TimelineCompositor::composeFrame(in, 0.5, 640, 480, pictureFor, {}, true);
    const auto exported = TimelineCompositor::composeFrame(in, 0.5, 640, 480, pictureFor, {}, false);
    ASSERT_TRUE(live.pixels && exported.pixels);
    EXPECT_TRUE(*live.pixels == *exported.pixels);
}

// A source picture that comes as its decoded planes only is handed on so when it is the untouched
// output, converted by no one; drawn in any other way, it gives exactly the pixels of its conversion.
TEST(TimelineCompositor, DecodedPlanesAreHandedOnAsTheyAreOrDrawnAsTheirPixels) {
    MediaFixtures fixtures;
    const auto path = fixtures.get("bt709.mp4", joined(videoInput("testsrc2", 64, 32, 30, 1), h264Options(30),
                                                       Arguments{"-colorspace", "bt709", "-color_range", "tv"}));
    auto info = av::probeMediaFile(path.string());
    ASSERT_TRUE(info && !info->tracks.empty());
    auto file = std::make_shared<av::MediaFileInfo>(*info);
    av::TrackFrameReader reader(av::VideoOutput{}, 0, 1);
    const auto planes = reader.frameAt({file, file->tracks.at(0)}, 0.5);
    // The reader must deliver planes without pixels, or the checks below would pass without
    // touching the path for planes.
    ASSERT_TRUE(planes && planes->planes && !planes->pixels);
    const auto pixels = av::withPixels(*planes);
    ASSERT_TRUE(pixels);

    const RenderLayer track = plainLayer(RenderLayer::Track{1, ImageOrientation::up});
    auto composeWith = [&](std::vector<RenderLayer> layers, const av::VideoFrame& frame, int width = 64,
                           int height = 32) {
        std::map<std::size_t, av::VideoFrame> pictures;
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i].isFrameSource()) pictures[i] = frame;
        return compose(instructionOf(std::move(layers), 64, 32, {1}), 0.5, width, height, pictures);
    };
    const auto passed = composeWith({track}, *planes);
    // As with pixels, the same pointer means that the planes are shared; null pixels show that no
    // conversion took place on the way.
    EXPECT_EQ(passed.planes, planes->planes);
    EXPECT_EQ(passed.pixels, nullptr) << "converted although nothing is drawn over it";
    EXPECT_DOUBLE_EQ(passed.time, 0.5);

    RenderLayer faded = track;
    faded.fadeIn = 1;
    RenderLayer moved = track;
    moved.transform = ClipTransform{1, 0.25, 0, std::nullopt};
    const struct {
        const char* what;
        std::vector<RenderLayer> layers;
        int width, height;
    } drawn[] = {
        {"over a clear colour", {plainLayer(RenderLayer::Color{{0, 0, 0, 0}}), track}, 64, 32},
        {"faded in halfway", {faded}, 64, 32},
        {"moved right", {moved}, 64, 32},
        {"at another size", {track}, 32, 16},
    };
    for (const auto& c : drawn) {
        SCOPED_TRACE(c.what);
        // Both frames pass through the same layers and size, so the one difference is who converts
        // the planes. The match must be exact, with no tolerance.
        const auto fromPlanes = composeWith(c.layers, *planes, c.width, c.height);
        const auto fromPixels = composeWith(c.layers, *pixels, c.width, c.height);
        ASSERT_NE(fromPlanes.pixels, nullptr);
        ASSERT_EQ(fromPlanes.width, fromPixels.width);
        for (int y = 0; y < fromPlanes.height; ++y)
            for (int x = 0; x < fromPlanes.width; ++x)
                ASSERT_EQ(pixelAt(fromPlanes, x, y), pixelAt(fromPixels, x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace lumivane
