/*
 * Builds small projects with BuiltTimeline::build and checks the result as data: the instruction's
 * layers and canvas, the lanes of the composition, and the signature. No frame is made here, so
 * the pixels themselves are not tested. Each project's clips come from the shared timeline
 * helpers, and those that play a video also need a runtime in the MediaStore, keyed by asset id.
 * Several tests change one thing, build again and compare signatures, which shows which edits
 * alter the media layout and which only alter how it is drawn.
 */
#include <gtest/gtest.h>

#include "TimelineTestSupport.h"
#include "platform/av/ReverseFrames.h"

namespace lumivane {
namespace {

using namespace testsupport;

TEST(BuiltTimeline, PlaybackRenderSizeAndFrameDuration) {
    struct Size {
        std::int64_t w, h;
        double ew, eh;
    };
    // The longer side is held to 1920 and the shape kept, whichever way the picture is turned:
    // 4000x3000 is scaled by 0.48 to 1920x1440, while 1080x1920 already fits. Sides come out even
    // and at least 2, so 1919x1079 becomes 1920x1080 and 1x1 becomes 2x2.
    for (const Size& s : {Size{3840, 2160, 1920, 1080}, Size{1080, 1920, 1080, 1920}, Size{4000, 3000, 1920, 1440},
                          Size{1, 1, 2, 2}, Size{1919, 1079, 1920, 1080}}) {
        Project p;
        p.width = s.w;
        p.height = s.h;
        EXPECT_EQ(playbackRenderSize(p), (std::pair<double, double>{s.ew, s.eh})) << s.w << "x" << s.h;
    }
    struct Rate {
        double fps;
        std::int64_t value;
        std::int32_t timescale;
    };
    // Decimal rates must land on the exact NTSC fractions, 29.97 giving 1001/30000 s a frame,
    // because a rounded duration would drift over a long timeline. A rate a hair off a whole
    // number, 24.0004, snaps to 1/24.
    for (const Rate& r : {Rate{25, 1, 25}, Rate{30, 1, 30}, Rate{29.97, 1001, 30000}, Rate{23.976, 1001, 24000},
                          Rate{59.94, 1001, 60000}, Rate{24.0004, 1, 24}}) {
        const av::MediaTime d = frameDuration(r.fps);
        // Value and timescale are compared separately, so an equal duration in other terms, such
        // as 2/50 for 1/25, fails too.
        EXPECT_EQ(d.value, r.value) << r.fps;
        EXPECT_EQ(d.timescale, r.timescale) << r.fps;
    }
}

TEST(BuiltTimeline, EmptyProjectBuildsNothingAndOneClipSetsTheLength) {
    Project project;
    MediaStore media;
    EXPECT_FALSE(BuiltTimeline::build(project, media, pictureParameters(320, 180)));
    project.clips.push_back(solidClip(project, 0, 3, {1, 0, 0, 1}));
    auto built = BuiltTimeline::build(project, media, pictureParameters(320, 180));
    ASSERT_TRUE(built);
    EXPECT_EQ(built->duration, 3);
    EXPECT_EQ(built->instruction().timeRange.duration, av::MediaTime::fromSeconds(3));
    // A solid is drawn from its colour and reads no media, so the frame asks for no source track
    // although the clip has a length.
    EXPECT_TRUE(built->instruction().requiredSourceTrackIDs.empty());
    EXPECT_EQ(built->videoComposition.frameDuration, (av::MediaTime{1, 30}));
    EXPECT_EQ(built->videoComposition.renderWidth, 320);
    EXPECT_FALSE(built->audioMix);
}

TEST(BuiltTimeline, ReframingGrowsTheCanvasAndSlidesTheWindow) {
    struct Case {
        std::optional<std::pair<double, double>> reframe;
        double renderW, renderH;
        double canvasW, canvasH, offsetX, offsetY;
    };
    // The canvas keeps the project's 16:9 shape and is just large enough to cover the output; the
    // reframe pair, 0 to 1 on each axis, places the window in what is left over. For 1080x1920 the
    // canvas is 1920 * 16 / 9, rounded to 3413 wide, leaving 3413 - 1080 = 2333 to slide in: 0.5
    // gives 1166.5 and 1 gives 2333. For 1920x800 the spare 1080 - 800 = 280 is vertical. Without
    // a reframe the canvas is the output size itself.
    const Case cases[] = {
        {std::pair{0.5, 0.5}, 1080, 1920, 3413, 1920, 1166.5, 0},
        {std::pair{0.0, 0.5}, 1080, 1920, 3413, 1920, 0, 0},
        {std::pair{1.0, 0.5}, 1080, 1920, 3413, 1920, 2333, 0},
        {std::pair{0.5, 0.5}, 1280, 720, 1280, 720, 0, 0},          // same shape
        {std::pair{0.5, 0.0}, 1920, 800, 1920, 1080, 0, 0},         // wider output: taller canvas, top
        {std::pair{0.5, 1.0}, 1920, 800, 1920, 1080, 0, 280},       // bottom
        {std::nullopt, 1080, 1920, 1080, 1920, 0, 0},
    };
    // The size is left at the project's default, and the table's numbers hold only while that is
    // 16:9.
    Project project;
    MediaStore media;
    project.clips.push_back(solidClip(project, 0, 1, {1, 1, 1, 1}));
    for (const Case& c : cases) {
        BuiltTimeline::Parameters p = pictureParameters(c.renderW, c.renderH);
        p.reframe = c.reframe;
        auto built = BuiltTimeline::build(project, media, p);
        ASSERT_TRUE(built);
        const TimelineInstruction& in = built->instruction();
        SCOPED_TRACE(std::to_string(c.renderW) + "x" + std::to_string(c.renderH));
        EXPECT_EQ(in.canvasWidth, c.canvasW);
        EXPECT_EQ(in.canvasHeight, c.canvasH);
        EXPECT_DOUBLE_EQ(in.offsetX, c.offsetX);
        EXPECT_DOUBLE_EQ(in.offsetY, c.offsetY);
        EXPECT_EQ(built->videoComposition.renderWidth, c.renderW) << "the render size is kept";
    }
}

// The composition track each layer of the build reads.
std::vector<std::int32_t> layerTracks(const BuiltTimeline& built) {
    std::vector<std::int32_t> ids;
    // Layers that read no composition track, such as solids and stills, are skipped, so the result
    // can be shorter than the layer list and its indices then no longer match the layers.
    for (const RenderLayer& layer : built.instruction().layers)
        if (const auto* track = std::get_if<RenderLayer::Track>(&layer.source)) ids.push_back(track->trackID);
    return ids;
}

TEST(BuiltTimeline, NeighbouringClipsAlternateLanes) {
    Project project;
    MediaStore media;
    const Uuid asset = addFakeVideo(project, media, 20);
    project.clips.push_back(videoClip(project, asset, 0, 2, 0));
    project.clips.push_back(videoClip(project, asset, 2, 2, 5));
    project.clips.push_back(videoClip(project, asset, 4, 2, 10));
    auto built = BuiltTimeline::build(project, media, pictureParameters(160, 120));
    ASSERT_TRUE(built);
    const auto& lanes = built->instruction().requiredSourceTrackIDs;
    ASSERT_EQ(lanes.size(), 2u);
    // The third clip goes back to the first lane, which has been free since second 2.
    EXPECT_EQ(layerTracks(*built), (std::vector<std::int32_t>{lanes[0], lanes[1], lanes[0]}));
    // The lane holds the clips at 0 to 2 and 4 to 6; the empty stretch between them does not count
    // as a segment.
    EXPECT_EQ(built->composition->track(lanes[0])->segments().size(), 2u);
}

TEST(BuiltTimeline, AClipWhoseLaneIsBusyTakesAnotherLaneInsteadOfBeingDropped) {
    // A's tail runs 1 s past its end (B has no media before its in point, so the dissolve into B plays
    // after the cut); C's dissolve plays before its cut, so C's media starts at 2, while A's lane is busy
    // until 3 and B's until 3.
    Project project;
    MediaStore media;
    const Uuid asset = addFakeVideo(project, media, 20);
    Clip a = videoClip(project, asset, 0, 2, 0);
    Clip b = videoClip(project, asset, 2, 1, 0);
    b.transitionIn = Transition{TransitionKind::dissolve, 1};
    Clip c = videoClip(project, asset, 3, 2, 5);
    c.transitionIn = Transition{TransitionKind::dissolve, 1};
    project.clips = SharedList<Clip>{a, b, c};
    auto built = BuiltTimeline::build(project, media, pictureParameters(160, 120));
    ASSERT_TRUE(built);
    ASSERT_EQ(built->instruction().layers.size(), 3u);
    const auto tracks = layerTracks(*built);
    // Checked before indexing, since layerTracks leaves out layers without a track.
    ASSERT_EQ(tracks.size(), 3u);
    // Just after second 2 all three overlap: A is busy from 0 to 3, B from 2 to 3 and C from 2 to
    // 5, so two lanes can't hold them.
    EXPECT_EQ(built->instruction().requiredSourceTrackIDs.size(), 3u);
    EXPECT_NE(tracks[2], tracks[0]);
    EXPECT_NE(tracks[2], tracks[1]);
    // C's media starts 1 s early on its lane, from 1 s earlier in the source.
    const auto* segment = built->composition->track(tracks[2])->segmentAt(2.0);
    ASSERT_NE(segment, nullptr);
    // C reads source second 5 at its cut at 3, so one second before the cut it reads 4.
    EXPECT_NEAR(segment->sourceTime(2.0), 4.0, 1e-9);
}

TEST(BuiltTimeline, SignatureFollowsTheMediaLayoutOnly) {
    Project project;
    MediaStore media;
    const Uuid asset = addFakeVideo(project, media, 20);
    project.clips.push_back(videoClip(project, asset, 0, 2, 0));
    project.clips.push_back(solidClip(project, 0, 3, {1, 0, 0, 1}, 1));
    Clip title = clipOn(project, ClipKind::text, 3, 1, 1);
    title.text.string = "Hello";
    project.clips.push_back(title);
    const auto params = pictureParameters(160, 120);
    const auto base = BuiltTimeline::build(project, media, params)->signature;

    // Each change is made to a fresh copy and built with the same media, so the edits don't add up
    // and a different signature can only come from that one change.
    auto edited = [&](auto change) {
        Project p = project;
        change(p);
        return BuiltTimeline::build(p, media, params)->signature;
    };
    // Looks, levels and words keep the signature.
    EXPECT_EQ(edited([](Project& p) { p.clips.edit(0).fadeIn = 0.5; }), base);
    // The grade has to be given a value before its exposure can be set through it.
    EXPECT_EQ(edited([](Project& p) { p.clips.edit(0).grade = ColorGrade{}; p.clips.edit(0).grade->exposure = 1; }), base);
    EXPECT_EQ(edited([](Project& p) { p.clips.edit(0).transform = ClipTransform{1.5, 0.1, 0, std::nullopt}; }), base);
    EXPECT_EQ(edited([](Project& p) { p.clips.edit(1).color = {0, 1, 0, 1}; }), base);
    EXPECT_EQ(edited([](Project& p) { p.clips.edit(2).text.string = "Goodbye"; }), base);
    // Layout changes it.
    EXPECT_NE(edited([](Project& p) { p.clips.edit(0).duration = 1.5; }), base);
    EXPECT_NE(edited([](Project& p) { p.clips.edit(0).sourceStart = 1; }), base);
    // One second at double speed still covers the same two seconds of source, yet the layout
    // differs because they fill less of the timeline.
    EXPECT_NE(edited([](Project& p) { p.clips.edit(0).speed = 2; p.clips.edit(0).duration = 1; }), base);
    // Re-opening the asset makes a new runtime.
    MediaStore reopened;
    // The copy holds the same contents in a new object, so the signature must tell runtimes apart
    // by identity, not by what they contain.
    reopened.runtimes[asset] = std::make_shared<MediaRuntime>(*media.runtimes[asset]);
    EXPECT_NE(BuiltTimeline::build(project, reopened, params)->signature, base);
}

TEST(BuiltTimeline, HiddenTracksStayInLiveCompositions) {
    Project project;
    MediaStore media;
    const Uuid asset = addFakeVideo(project, media, 20);
    project.clips.push_back(videoClip(project, asset, 0, 2, 0));
    project.clips.push_back(videoClip(project, asset, 0, 2, 4, 1));
    Project hidden = project;
    hidden.videoTracks.edit(1).hidden = true;

    auto live = pictureParameters(160, 120);
    live.live = true;
    const auto shown = BuiltTimeline::build(project, media, live);
    const auto hiddenLive = BuiltTimeline::build(hidden, media, live);
    // A live build keeps the hidden track's media in the composition, so hiding a track leaves the
    // signature alone; only the instruction drops its layer and stops asking for its lane.
    EXPECT_EQ(hiddenLive->signature, shown->signature);
    EXPECT_EQ(hiddenLive->instruction().layers.size(), 1u);
    EXPECT_EQ(hiddenLive->instruction().requiredSourceTrackIDs.size(), 1u);
    EXPECT_EQ(hiddenLive->composition->tracks().size(), shown->composition->tracks().size());

    const auto exported = BuiltTimeline::build(hidden, media, pictureParameters(160, 120));
    EXPECT_NE(exported->signature, BuiltTimeline::build(project, media, pictureParameters(160, 120))->signature);
    // A build that isn't live leaves the hidden track's media out entirely, so one of the two
    // tracks remains and the signature differs.
    EXPECT_EQ(exported->composition->tracks().size(), 1u);
}

TEST(BuiltTimeline, ClipsWithoutTheirMediaAreLeftOut) {
    Project project;
    MediaStore media;
    const Uuid asset = addFakeVideo(project, media, 20);
    Clip reversed = videoClip(project, asset, 0, 2, 0);
    reversed.reversed = true;
    project.clips.push_back(reversed);
    // A random id matches no runtime in the store, so this clip is skipped while the build still
    // succeeds.
    Clip missing = videoClip(project, Uuid::random(), 2, 2, 0);
    project.clips.push_back(missing);
    Clip still = clipOn(project, ClipKind::image, 4, 1);
    still.assetID = Uuid::random();
    project.clips.push_back(still);

    const auto params = pictureParameters(160, 120);
    auto built = BuiltTimeline::build(project, media, params);
    ASSERT_EQ(built->instruction().layers.size(), 1u) << "only the reversed clip has its media";
    const RenderLayer& layer = built->instruction().layers[0];
    ASSERT_TRUE(std::holds_alternative<RenderLayer::Reversed>(layer.source));
    // The length is that of the whole 20 s file, not the 2 s the clip shows.
    EXPECT_EQ(std::get<RenderLayer::Reversed>(layer.source).length, 20);
    ASSERT_TRUE(layer.scrub);
    EXPECT_EQ(layer.scrub->reversedLength, 20.0);

    // Once the still is decoded it shows, fitted and centred, and the signature stays.
    QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised until filled.
    picture.fill(Qt::white);
    // The picture under the clip's asset id is enough to make it show; the project itself is
    // unchanged.
    media.stills[*still.assetID] = picture;
    auto withStill = BuiltTimeline::build(project, media, params);
    ASSERT_EQ(withStill->instruction().layers.size(), 2u);
    const auto& image = std::get<RenderLayer::Image>(withStill->instruction().layers[1].source);
    // Fitting 40x40 into 160x120 is limited by the height: 120 / 40 = 3. The picture is then 120
    // wide, and centring leaves (160 - 120) / 2 = 20 on the left and nothing above.
    EXPECT_DOUBLE_EQ(image.scale, 3);
    EXPECT_DOUBLE_EQ(image.x, 20);
    EXPECT_DOUBLE_EQ(image.y, 0);
    EXPECT_EQ(withStill->signature, built->signature);
}

}  // namespace
}  // namespace lumivane
