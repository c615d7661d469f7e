// Titles in a built timeline: drawn when a frame shows them, not when the timeline is built, and
// kept in a cache bounded in bytes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TimelineTestSupport.h"
#include "render/TextRenderer.h"
#include "render/TimelineCompositor.h"
#include "render/support/TitleStyle.h"

namespace lumivane {
namespace {

using namespace testsupport;

// 110 characters that wrap onto several lines at size 110, different for each n.
std::string longTitle(int n) {
    std::string text = "Title " + std::to_string(n) + " ";
    while (text.size() < 110) text += "a long line of words ";
    text.resize(110);
    return text;
}

TEST(TitleLayers, AThousandLongTitlesBuildWithoutDrawingAny) {
    Project project;
    MediaStore media;
    for (int i = 0; i < 1000; ++i) {
        Clip title = clipOn(project, ClipKind::text, i, 1);
        title.text = titled(longTitle(i));
        project.clips.push_back(title);
    }
    const std::size_t count = TextRenderer::cachedCount(), bytes = TextRenderer::cachedByteCount();
    const auto built = BuiltTimeline::build(project, media, pictureParameters(1920, 1080));
    ASSERT_TRUE(built);
    ASSERT_EQ(built->instruction().layers.size(), 1000u);
    for (const RenderLayer& layer : built->instruction().layers)
        ASSERT_TRUE(std::holds_alternative<RenderLayer::Title>(layer.source)) << "a title was drawn at build time";
    EXPECT_EQ(TextRenderer::cachedCount(), count);
    EXPECT_EQ(TextRenderer::cachedByteCount(), bytes);

    // A frame draws the one title it shows, and only that one.
    const av::VideoFrame frame = TimelineCompositor::renderFrame(built->instruction(), 500.5, 1920, 1080);
    EXPECT_LE(TextRenderer::cachedByteCount(), bytes + 8u * 1920 * 1080);
    EXPECT_LE(TextRenderer::cachedCount(), count + 1);
    EXPECT_NE(frame.pixels, nullptr);
}

// The built timeline's instruction with every title layer replaced by the picture a build used to keep:
// the title drawn on the main thread for the canvas, placed at its corner, scale 1.
TimelineInstruction withTitlesDrawn(const TimelineInstruction& in) {
    std::vector<RenderLayer> layers;
    for (const RenderLayer& layer : in.layers) {
        RenderLayer drawn = layer;
        if (const auto* title = std::get_if<RenderLayer::Title>(&layer.source)) {
            const auto placed = TextRenderer::render(title->style, in.canvasWidth, in.canvasHeight);
            if (placed) drawn.source = RenderLayer::Image{placed->image, double(placed->x), double(placed->y), 1};
        }
        layers.push_back(drawn);
    }
    return TimelineInstruction(in.timeRange, std::move(layers), in.requiredSourceTrackIDs, in.captions, in.upscale,
                               in.canvasWidth, in.canvasHeight, in.offsetX, in.offsetY);
}

TEST(TitleLayers, AFrameShowsTheTitleAsTheDrawnPictureDid) {
    struct Case {
        const char* name;
        TextStyle style;
        double width, height;
        std::optional<std::pair<double, double>> reframe;
    };
    TextStyle low = titled("Low and see-through", 60);
    low.y = 0.9;
    low.color = {1, 0.8, 0.2, 0.6};
    TextStyle family = titled("Two\nlines", 80);
    family.fontName = "DejaVu Sans";
    family.bold = false;
    TextStyle edge = titled(longTitle(7));
    edge.x = 0;
    const Case cases[] = {
        {"centred", titled(longTitle(1)), 1920, 1080, std::nullopt},
        {"low, coloured", low, 1280, 720, std::nullopt},
        {"a family, two lines", family, 640, 360, std::nullopt},
        {"half off the left edge", edge, 1920, 1080, std::nullopt},
        {"reframed to a tall output", titled("Reframed"), 608, 1080, std::pair{0.3, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        MediaStore media;
        project.clips.push_back(solidClip(project, 0, 2, {0.1, 0.3, 0.5, 1}));
        Clip title = clipOn(project, ClipKind::text, 0.5, 1, 1);
        title.text = c.style;
        title.fadeIn = 0.5;  // half way in at 0.75
        project.clips.push_back(title);
        BuiltTimeline::Parameters p = pictureParameters(c.width, c.height);
        p.reframe = c.reframe;
        const auto built = BuiltTimeline::build(project, media, p);
        ASSERT_TRUE(built);
        const int w = int(c.width), h = int(c.height);
        const TimelineInstruction drawn = withTitlesDrawn(built->instruction());
        for (const double t : {0.75, 1.2}) {
            const av::VideoFrame ours = TimelineCompositor::renderFrame(built->instruction(), t, w, h);
            const av::VideoFrame before = TimelineCompositor::renderFrame(drawn, t, w, h);
            EXPECT_TRUE(samePixels(ours, before)) << "at " << t;
            // The title is on it: the frame is not the solid alone.
            const av::VideoFrame solid = TimelineCompositor::renderFrame(built->instruction(), 0.25, w, h);
            EXPECT_FALSE(samePixels(ours, solid)) << "at " << t;
        }
    }
}

TEST(TitleCache, KeepsNoMoreBytesThanItsBound) {
    // Each of these is a bitmap of about 4 MB; 24 of them are well past the bound.
    const QFont font = *TextRenderer::titleFont(titled("x"), 1080);
    std::size_t largest = 0;
    for (int i = 0; i < 24; ++i) {
        const auto placed = TextRenderer::render(titled(longTitle(1000 + i)), 1920, 1080, font);
        ASSERT_TRUE(placed);
        largest = std::max<std::size_t>(largest, std::size_t(placed->image.sizeInBytes()));
        EXPECT_LE(TextRenderer::cachedByteCount(), TextRenderer::cacheBytes) << "after " << i + 1 << " titles";
        EXPECT_GE(TextRenderer::cachedByteCount(), std::size_t(placed->image.sizeInBytes())) << "the last one is kept";
    }
    EXPECT_GT(24 * largest, TextRenderer::cacheBytes + TextRenderer::cacheBytes / 2);
}

}  // namespace
}  // namespace lumivane
