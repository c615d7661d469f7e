#include <QTimer>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

#include "FakeFrameGrabber.h"
#include "MediaTestSupport.h"
#include "media/MediaStore.h"
#include "platform/dispatch/MainThread.h"

namespace lumivane {
namespace {

using namespace testsupport;

// Work a runtime starts later (its warm-ups, its poster retries) is for that runtime only: after Reload
// from Disk has put a new runtime in its place, only the new one's work may run.
class MediaStoreRuntimeTest : public ::testing::Test {
protected:
    MediaStoreRuntimeTest() {
        store.grabberFactory = factoryOf(grabber);
        // A file of its own, so that no strip another test left behind is loaded instead of made.
        asset.path = "/nowhere/" + Uuid::random().string() + ".mp4";
        asset.endSecond = 10;
    }
    // A request still pending holds its completion, which holds the runtime, which holds this grabber as
    // its thumbnail grabber: let the requests go so that the three are freed.
    ~MediaStoreRuntimeTest() override { grabber->pending.clear(); }

    std::shared_ptr<MediaRuntime> install() {
        auto runtime = madeUpRuntime(asset.path);
        store.attachRuntime(runtime, asset);
        return runtime;
    }

    // What Reload from Disk does to the store once the file has been opened again.
    std::shared_ptr<MediaRuntime> reload() {
        store.forget(asset.id);
        return install();
    }

    std::shared_ptr<FakeFrameGrabber> grabber = std::make_shared<FakeFrameGrabber>();
    MediaStore store;
    MediaAsset asset = [] {
        MediaAsset a;
        a.id = Uuid::random();
        a.kind = MediaKind::video;
        return a;
    }();
};

TEST_F(MediaStoreRuntimeTest, WarmUpsOfAReplacedRuntimeLeaveTheFilmstripToItsSuccessor) {
    // The runtimes the filmstrip is made from, in order (asked on the strips' own thread).
    struct Seen {
        std::mutex mutex;
        std::vector<const MediaRuntime*> runtimes;
    };
    auto seen = std::make_shared<Seen>();
    store.strips->grabberFactory = [seen](const MediaRuntime& runtime, std::optional<double>, int,
                                          int) -> std::shared_ptr<av::FrameGrabber> {
        std::lock_guard<std::mutex> hold(seen->mutex);
        seen->runtimes.push_back(&runtime);
        return nullptr;  // no strip: the attempt is all this test looks at
    };
    auto stripRuntimes = [seen] {
        std::lock_guard<std::mutex> hold(seen->mutex);
        return seen->runtimes;
    };
    store.warmUpDelay = std::chrono::milliseconds(1);

    auto first = install();
    auto second = reload();  // within the delay: neither warm-up has run yet
    ASSERT_TRUE(spinUntil([&] { return !stripRuntimes().empty(); }, 60000));
    ASSERT_TRUE(spinUntil([&] { return !store.strips->work().working(); }, 60000));
    EXPECT_EQ(stripRuntimes(), std::vector<const MediaRuntime*>{second.get()});
    EXPECT_NE(first, second);
}

TEST_F(MediaStoreRuntimeTest, PosterRetriesStopOnceTheRuntimeIsReplaced) {
    store.posterRetryDelay = std::chrono::milliseconds(20);
    install();
    ASSERT_EQ(grabber->times.size(), 1u);  // the first runtime's poster

    // No frame: the store plans a retry, and the reload comes before the retry is due.
    grabber->answer(std::nullopt);
    bool waited = false;
    runOnMain([&] {
        reload();
        // Queued behind the retry, so it fires after the retry would have.
        QTimer::singleShot(store.posterRetryDelay * 2, [&] { waited = true; });
    });
    ASSERT_TRUE(spinUntil([&] { return waited; }, 60000));
    EXPECT_EQ(grabber->times.size(), 2u);  // the second runtime's poster, and no retry for the first
    EXPECT_EQ(grabber->pending.size(), 1u);
}

TEST_F(MediaStoreRuntimeTest, AStoreWithoutBackgroundWorkOnlyInstallsTheRuntime) {
    auto strips = std::make_shared<std::atomic<int>>(0);
    store.strips->grabberFactory = [strips](const MediaRuntime&, std::optional<double>, int,
                                            int) -> std::shared_ptr<av::FrameGrabber> {
        ++*strips;
        return nullptr;
    };
    store.warmUpDelay = std::chrono::milliseconds(1);
    store.backgroundWork = false;
    auto runtime = install();
    bool waited = false;
    QTimer::singleShot(store.warmUpDelay * 50, [&] { waited = true; });
    ASSERT_TRUE(spinUntil([&] { return waited; }, 60000));

    EXPECT_EQ(store.runtimes.at(asset.id), runtime);
    EXPECT_TRUE(runtime->generator);  // thumbnails are still made when asked for
    EXPECT_TRUE(grabber->times.empty());  // no poster
    EXPECT_EQ(strips->load(), 0);         // no warm-ups
    EXPECT_TRUE(store.waveformJobs.empty());
}

}  // namespace
}  // namespace lumivane
