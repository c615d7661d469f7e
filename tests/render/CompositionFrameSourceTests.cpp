#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "TimelineTestSupport.h"
#include "platform/av/TrackFrameReader.h"
#include "render/TimelineCompositor.h"
#include "render/TimelineInstruction.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;

class CompositionFrameSourceTest : public MediaFixtureSuite {
protected:
    static av::CompositionSource source() {
        const auto path =
            fixtures->get("counting.mp4", joined(videoInput("testsrc2", 160, 120, 30, 4), h264Options(15)));
        auto info = av::probeMediaFile(path.string());
        EXPECT_TRUE(info);
        auto file = std::make_shared<av::MediaFileInfo>(*info);
        return {file, file->tracks.at(0)};
    }

    // The first two seconds of the source alone on a timeline, built at 160 × 120.
    std::optional<BuiltTimeline> twoSecondsOfTheSource(MediaStore& media) {
        Project project;
        const Uuid asset = addOpened(project, media, source().file->path);
        if (asset.isNil()) return std::nullopt;
        project.clips.push_back(videoClip(project, asset, 0, 2, 0));
        return BuiltTimeline::build(project, media, pictureParameters(160, 120));
    }
};

TEST_F(CompositionFrameSourceTest, TrackReaderSeeksOnlyOnDiscontinuities) {
    av::TrackFrameReader reader(av::VideoOutput{});
    const auto media = source();
    for (int n = 0; n < 60; ++n) {
        auto frame = reader.frameAt(media, n / 30.0);
        ASSERT_TRUE(frame) << frame.error().message;
        EXPECT_NEAR(frame->time, n / 30.0, 1e-6);
    }
    EXPECT_EQ(reader.opens(), 1);
    EXPECT_EQ(reader.seeks(), 0) << "play order decodes forward";

    // Between pictures: the one showing. The same picture again costs nothing.
    EXPECT_NEAR(reader.frameAt(media, 2.01)->time, 2.0, 1e-6);
    EXPECT_NEAR(reader.frameAt(media, 2.02)->time, 2.0, 1e-6);
    EXPECT_EQ(reader.seeks(), 0);

    EXPECT_NEAR(reader.frameAt(media, 0.5)->time, 0.5, 1e-6);
    EXPECT_EQ(reader.seeks(), 1) << "backwards";
    EXPECT_NEAR(reader.frameAt(media, 3.5)->time, 3.5, 1e-6);
    EXPECT_EQ(reader.seeks(), 2) << "far ahead, past a keyframe";
    EXPECT_NEAR(reader.frameAt(media, 9)->time, 4 - 1 / 30.0, 1e-6) << "past the end: the last picture";
    EXPECT_EQ(reader.opens(), 1);

    // A first picture far into the file seeks to the keyframe before it instead of decoding from the start;
    // one within reach of the start decodes forward.
    av::TrackFrameReader fresh(av::VideoOutput{});
    EXPECT_NEAR(fresh.frameAt(media, 3.5)->time, 3.5, 1e-6);
    EXPECT_EQ(fresh.seeks(), 1);
    av::TrackFrameReader near(av::VideoOutput{});
    EXPECT_NEAR(near.frameAt(media, 0.4)->time, 0.4, 1e-6);
    EXPECT_EQ(near.seeks(), 0);
}

TEST_F(CompositionFrameSourceTest, QueuedRequestsAreCancelledButTheRunningOneFinishes) {
    MediaStore media;
    auto built = twoSecondsOfTheSource(media);
    ASSERT_TRUE(built);
    auto frames = built->makeFrameSource();
    EXPECT_EQ(frames->frameCount(), 60);
    EXPECT_DOUBLE_EQ(frames->frameTime(30), 1.0);

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<bool> first;
    std::vector<std::promise<bool>> rest(3);
    frames->requestFrame(0.5, [&](Result<av::VideoFrame> frame) {
        first.set_value(frame.ok());
        released.wait();
    });
    for (auto& promise : rest)
        frames->requestFrame(1.0, [&promise](Result<av::VideoFrame> frame) {
            promise.set_value(!frame && frame.error().kind == ErrorKind::cancelled);
        });
    auto firstDone = first.get_future();
    EXPECT_TRUE(firstDone.get());
    frames->cancelAllPending();
    release.set_value();
    for (auto& promise : rest) EXPECT_TRUE(promise.get_future().get());

    // Later requests are served again.
    std::promise<bool> later;
    frames->requestFrame(1.5, [&](Result<av::VideoFrame> frame) { later.set_value(frame.ok()); });
    EXPECT_TRUE(later.get_future().get());
}

// A source passing frames one at a time (an export of the largest pictures) composes the frames a playing
// source does but keeps none of the pictures it read: a frame asked for again after a later one is read
// again, where a playing source composes it from the pictures it kept.
TEST_F(CompositionFrameSourceTest, ASourcePassingFramesOneAtATimeKeepsNoPictures) {
    MediaStore media;
    auto built = twoSecondsOfTheSource(media);
    ASSERT_TRUE(built);
    const double t = 0.5, step = 1.0 / 30;
    auto playing = built->makeFrameSource();
    auto oneAtATime = built->makeFrameSource(false, 0, true);
    for (const double time : {t, t + step}) {
        auto kept = playing->frame(time);
        auto passed = oneAtATime->frame(time);
        ASSERT_TRUE(kept && passed);
        EXPECT_TRUE(samePixels(*kept, *passed)) << time;
    }
    const int playingSeeks = playing->readerSeeks(), passingSeeks = oneAtATime->readerSeeks();
    auto again = playing->frame(t);
    auto readAgain = oneAtATime->frame(t);
    ASSERT_TRUE(again && readAgain);
    EXPECT_TRUE(samePixels(*again, *readAgain));
    EXPECT_EQ(playing->readerSeeks(), playingSeeks) << "composed from the pictures kept";
    EXPECT_EQ(oneAtATime->readerSeeks(), passingSeeks + 1) << "read again";
}

// A compositor that holds each frame until let go and then reports whether it was abandoned meanwhile.
struct HeldCompositor : av::VideoCompositor {
    std::promise<void> entered;
    std::shared_future<void> release;
    Result<av::VideoFrame> compose(const av::CompositionRequest& request) override {
        entered.set_value();
        release.wait();
        if (request.abandoned && request.abandoned()) return makeError(ErrorKind::cancelled, "abandoned");
        return av::VideoFrame{};
    }
};

// A frame cancelled while it is being composed is abandoned: the compositor is told so and stops at its
// next band, completing cancelled.
TEST_F(CompositionFrameSourceTest, AFrameCancelledWhileComposedIsAbandoned) {
    MediaStore media;
    auto built = twoSecondsOfTheSource(media);
    ASSERT_TRUE(built);

    auto held = std::make_shared<HeldCompositor>();
    std::promise<void> release;
    held->release = release.get_future().share();
    av::VideoComposition vc = built->videoComposition;
    vc.compositor = held;
    av::CompositionFrameSource frames(built->composition, vc, {});
    std::promise<std::optional<ErrorKind>> done;  // none: composed
    frames.requestFrame(0.5, [&](Result<av::VideoFrame> frame) {
        done.set_value(frame ? std::nullopt : std::optional<ErrorKind>(frame.error().kind));
    });
    held->entered.get_future().wait();
    frames.cancelAllPending();
    release.set_value();
    EXPECT_EQ(done.get_future().get(), ErrorKind::cancelled);

    // The timeline's compositor stops too, and composes to the end when not abandoned.
    TimelineCompositor compositor;
    av::CompositionRequest request;
    request.instruction = &built->instruction();
    request.renderWidth = 160;
    request.renderHeight = 120;
    request.abandoned = [] { return true; };
    auto stopped = compositor.compose(request);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().kind, ErrorKind::cancelled);
    request.abandoned = [] { return false; };
    EXPECT_TRUE(compositor.compose(request));
}

// A new look on the same media, from a source standing mid-GOP (keyframes 3 s apart): the frames it just
// composed come again under the look from the pictures already read, pixel for pixel what a fresh
// source composes, without the readers moving; reading on continues forward. A look whose frames need
// other tracks reads them afresh.
TEST_F(CompositionFrameSourceTest, ANewLookComposesTheLastFramesAgainFromThePicturesRead) {
    const auto path = fixtures->get("long-gop.mp4", joined(videoInput("testsrc2", 160, 120, 30, 4), h264Options(90)));
    Project project;
    project.width = 160;
    project.height = 120;
    project.videoTracks.push_back(Track::make(TrackKind::video));
    MediaStore media;
    const Uuid asset = addOpened(project, media, path.string());
    ASSERT_FALSE(asset.isNil());
    project.clips.push_back(videoClip(project, asset, 0, 3, 0));
    Clip top = videoClip(project, asset, 0, 3, 0.5, 1);
    top.transform = ClipTransform{0.5, 0.1, 0.1, std::nullopt};
    project.clips.push_back(top);
    auto plain = BuiltTimeline::build(project, media, pictureParameters(160, 120));
    ColorGrade grade;
    grade.exposure = 1;
    project.clips.editWhere([](const Clip&) { return true; }, [&](Clip& c) { c.grade = grade; });
    auto graded = BuiltTimeline::build(project, media, pictureParameters(160, 120));
    ASSERT_TRUE(plain && graded);
    ASSERT_EQ(plain->signature, graded->signature) << "a grade leaves the media layout alone";
    ASSERT_EQ(graded->instruction().requiredSourceTrackIDs.size(), 2u);

    const double t = 1.5, step = 1.0 / 30;
    std::shared_ptr<av::CompositionFrameSource> before = plain->makeFrameSource();
    ASSERT_TRUE(before->frame(t) && before->frame(t + step));  // as a standing player asks
    const int seeks = before->readerSeeks();
    const auto plainFrame = plain->makeFrameSource()->frame(t);

    std::shared_ptr<av::CompositionFrameSource> after = before->withVideoComposition(graded->videoComposition);
    before.reset();
    auto fresh = graded->makeFrameSource();
    for (const double time : {t, t + step, t + 2 * step}) {
        auto again = after->frame(time);
        auto expected = fresh->frame(time);
        ASSERT_TRUE(again && expected);
        EXPECT_TRUE(samePixels(*again, *expected)) << time;
        if (time == t) {
            EXPECT_FALSE(samePixels(*again, *plainFrame)) << "the look shows";
        }
    }
    EXPECT_EQ(after->readerSeeks(), seeks) << "nothing decoded from a keyframe again";

    // The last frame under a look that draws only one of the tracks: its picture is read again.
    const auto& full = graded->instruction();
    av::VideoComposition bottomOnly = graded->videoComposition;
    bottomOnly.instruction = std::make_shared<TimelineInstruction>(
        full.timeRange, full.layers, std::vector<std::int32_t>{full.requiredSourceTrackIDs.front()}, full.captions,
        full.upscale, full.canvasWidth, full.canvasHeight, full.offsetX, full.offsetY);
    auto narrowed = after->withVideoComposition(bottomOnly);
    after.reset();
    av::CompositionFrameSource freshNarrowed(graded->composition, bottomOnly, {160});
    auto got = narrowed->frame(t + 2 * step);
    auto expected = freshNarrowed.frame(t + 2 * step);
    ASSERT_TRUE(got && expected);
    EXPECT_TRUE(samePixels(*got, *expected));
    EXPECT_GT(narrowed->readerSeeks(), seeks);
}

// A still source made anew for a changed project takes over the last one's readers where they stand: the
// frame it composes is pixel for pixel a fresh source's, without opening or seeking. A file replaced on
// disk meanwhile (the same name, another picture) is opened again and shows its new picture.
TEST_F(CompositionFrameSourceTest, AStillSourceForAnEditTakesOverTheReadersUnlessTheFileWasReplaced) {
    namespace fs = std::filesystem;
    const auto counting = fixtures->get("long-gop.mp4", joined(videoInput("testsrc2", 160, 120, 30, 4), h264Options(90)));
    const auto bars = fixtures->get("bars-long-gop.mp4", joined(videoInput("smptebars", 160, 120, 30, 4), h264Options(90)));
    const fs::path path = fixtures->folder().path() / "replaced.mp4";
    fs::copy_file(counting, path, fs::copy_options::overwrite_existing);
    Project project;
    project.width = 160;
    project.height = 120;
    MediaStore media;
    const Uuid asset = addOpened(project, media, path.string());
    ASSERT_FALSE(asset.isNil());
    project.clips.push_back(videoClip(project, asset, 0, 3, 0));
    const auto plain = BuiltTimeline::build(project, media, pictureParameters(160, 120));
    ColorGrade grade;
    grade.exposure = 1;
    project.clips.edit(0).grade = grade;
    const auto graded = BuiltTimeline::build(project, media, pictureParameters(160, 120));
    ASSERT_TRUE(plain && graded);

    const double t = 1.5;
    std::shared_ptr<av::CompositionFrameSource> before = plain->makeFrameSource(true);
    const auto plainFrame = before->frame(t);
    ASSERT_TRUE(plainFrame);
    const int seeks = before->readerSeeks();
    EXPECT_EQ(seeks, 1) << "opened, and decoded forward from the start";

    auto after = graded->makeFrameSource(true);
    after->takeReadersFrom(*before);
    before.reset();
    const auto edited = after->frame(t);
    const auto expected = graded->makeFrameSource(true)->frame(t);
    ASSERT_TRUE(edited && expected);
    EXPECT_TRUE(samePixels(*edited, *expected));
    EXPECT_FALSE(samePixels(*edited, *plainFrame)) << "the edit shows";
    EXPECT_EQ(after->readerSeeks(), seeks) << "nothing opened or decoded again";

    // The file replaced under the same name; the store still holds what it read of the old one.
    const fs::path incoming = fixtures->folder().path() / "incoming.mp4";
    fs::copy_file(bars, incoming, fs::copy_options::overwrite_existing);
    fs::rename(incoming, path);
    auto replaced = plain->makeFrameSource(true);
    replaced->takeReadersFrom(*after);
    const auto now = replaced->frame(t);
    const auto fresh = plain->makeFrameSource(true)->frame(t);
    ASSERT_TRUE(now && fresh);
    EXPECT_TRUE(samePixels(*now, *fresh));
    EXPECT_FALSE(samePixels(*now, *plainFrame)) << "the new file's picture, not the old one's";
    EXPECT_EQ(replaced->readerSeeks(), 1) << "the file opened afresh";

    // Readers of a source of other options stay where they are.
    auto playing = plain->makeFrameSource();
    playing->takeReadersFrom(*replaced);
    ASSERT_TRUE(playing->frame(t));
    EXPECT_EQ(playing->readerSeeks(), 1);
    EXPECT_EQ(replaced->readerSeeks(), 1);
}

}  // namespace
}  // namespace lumivane
