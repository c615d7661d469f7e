#include <gtest/gtest.h>

#include <future>

#include "TimelineTestSupport.h"
#include "platform/av/TrackFrameReader.h"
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
    Project project;
    MediaStore media;
    const Uuid asset = addOpened(project, media, source().file->path);
    ASSERT_FALSE(asset.isNil());
    project.clips.push_back(videoClip(project, asset, 0, 2, 0));
    auto built = BuiltTimeline::build(project, media, pictureParameters(160, 120));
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

}  // namespace
}  // namespace lumivane
