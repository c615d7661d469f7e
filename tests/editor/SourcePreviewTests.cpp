#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "../media/FakeFrameGrabber.h"
#include "editor/SourcePreviewState.h"
#include "media/MediaStore.h"
#include "support/EventLoop.h"

namespace lumivane {
namespace {

using namespace testsupport;

// Two made-up videos whose stills come from one fake grabber the test answers, and a file with no
// picture.
class SourcePreviewTest : public ::testing::Test {
protected:
    SourcePreviewTest() {
        store.grabberFactory = factoryOf(grabber);
        for (MediaAsset* asset : {&first, &second, &sound}) {
            asset->id = Uuid::random();
            asset->kind = asset == &sound ? MediaKind::audio : MediaKind::video;
        }
        store.attachRuntime(madeUpRuntime("/nowhere/first.mp4"), first);
        store.attachRuntime(madeUpRuntime("/nowhere/second.mp4"), second);
        store.attachRuntime(madeUpRuntime("/nowhere/sound.wav", false, true), sound);
        grabber->pending.clear();  // the posters' requests
        grabber->times.clear();
    }

    // Answers the oldest request and waits until its answer has reached the preview on the main thread:
    // the request has ended, or a follow-up was asked.
    void answer(std::optional<QImage> image) {
        const std::size_t asked = grabber->times.size();
        grabber->answer(std::move(image));
        ASSERT_TRUE(spinUntil([&] { return !preview.fetching || grabber->times.size() > asked; }, 60000));
    }

    std::shared_ptr<FakeFrameGrabber> grabber = std::make_shared<FakeFrameGrabber>();
    MediaStore store;
    SourcePreviewState preview;
    MediaAsset first, second, sound;
};

TEST_F(SourcePreviewTest, SkimmingWhileAStillDecodesFetchesOnlyTheLastPositionAfterIt) {
    preview.show(first, store, 1);
    preview.show(first, store, 2);
    preview.show(first, store, 3);
    EXPECT_EQ(grabber->times, std::vector<double>{1});
    ASSERT_TRUE(preview.current());
    EXPECT_EQ(preview.current()->time, 3);
    EXPECT_EQ(preview.wanted, 3);

    answer(filled(Qt::red));
    ASSERT_TRUE(preview.current() && preview.current()->image);
    EXPECT_EQ(preview.current()->image->pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_EQ(grabber->times, (std::vector<double>{1, 3}));
    EXPECT_TRUE(preview.fetching);

    // The next position keeps the last still up until its own arrives.
    preview.show(first, store, 4);
    ASSERT_TRUE(preview.current()->image);
    answer(filled(Qt::green));
    EXPECT_EQ(preview.current()->image->pixel(0, 0), QColor(Qt::green).rgb());
    EXPECT_EQ(grabber->times, (std::vector<double>{1, 3, 4}));
    answer(filled(Qt::blue));
    EXPECT_FALSE(preview.fetching);
    EXPECT_FALSE(preview.wanted);
    EXPECT_EQ(preview.current()->time, 4);
}

TEST_F(SourcePreviewTest, AnotherFileWhileAStillDecodesDropsTheFirstFilesAnswer) {
    preview.show(first, store, 1);
    preview.show(second, store, 5);
    ASSERT_TRUE(preview.current());
    EXPECT_EQ(preview.current()->asset.id, second.id);
    EXPECT_FALSE(preview.current()->image);

    answer(filled(Qt::red));
    EXPECT_FALSE(preview.fetching);
    EXPECT_FALSE(preview.current()->image);
    EXPECT_EQ(grabber->times, std::vector<double>{1});
    EXPECT_EQ(preview.wanted, 5);  // waits for the next call

    preview.show(second, store, 6);
    EXPECT_EQ(grabber->times, (std::vector<double>{1, 6}));
}

TEST_F(SourcePreviewTest, AFileWithoutAPictureOrAFailedDecodeLeavesTheNextSkimFree) {
    preview.show(sound, store, 1);
    ASSERT_TRUE(preview.current());
    EXPECT_FALSE(preview.current()->image);
    EXPECT_FALSE(preview.fetching);
    MediaAsset unopened = first;
    unopened.id = Uuid::random();
    preview.show(unopened, store, 1);
    EXPECT_FALSE(preview.fetching);
    EXPECT_TRUE(grabber->times.empty());

    // A still that can't be decoded ends its request too, and the newest time is fetched after it.
    preview.show(first, store, 2);
    preview.show(first, store, 3);
    answer(std::nullopt);
    EXPECT_EQ(grabber->times, (std::vector<double>{2, 3}));
    answer(filled(Qt::red));
    EXPECT_FALSE(preview.fetching);
    ASSERT_TRUE(preview.current()->image);
}

TEST_F(SourcePreviewTest, ClearReturnsToTheTimelineAndALateAnswerChangesNothing) {
    QSignalSpy changes(&preview, &SourcePreviewState::currentChanged);
    preview.clear();
    EXPECT_EQ(changes.count(), 0);  // nothing shown: nothing published

    preview.show(first, store, 1);
    preview.show(first, store, 2);
    preview.clear();
    EXPECT_FALSE(preview.current());
    EXPECT_FALSE(preview.wanted);
    EXPECT_TRUE(preview.fetching);  // until its answer comes
    const int published = changes.count();
    answer(filled(Qt::red));
    EXPECT_FALSE(preview.current());
    EXPECT_FALSE(preview.fetching);
    EXPECT_EQ(changes.count(), published);
    EXPECT_EQ(grabber->times, std::vector<double>{1});
}

}  // namespace
}  // namespace lumivane
