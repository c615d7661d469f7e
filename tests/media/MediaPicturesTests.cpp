/*
 * Checks how the store asks for, caches and drops posters, thumbnails, scrub frames, viewer frames
 * and strip pictures. In the fixture's tests one shared fake grabber takes the requests for the
 * different kinds of picture, so they line up in a single pending list and are answered oldest
 * first. An answer may reach the store's caches only after answer() has returned, so the tests
 * wait with spinUntil before they look; where nothing should happen, they wait a fixed short time
 * instead. The last test runs the same calls on a real file with the store's own grabbers.
 */
#include <QColor>

#include <functional>
#include <unordered_map>

#include <gtest/gtest.h>

#include "FakeFrameGrabber.h"
#include "MediaTestSupport.h"
#include "media/MediaStore.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;

// A store whose grabbers are one fake the test answers, with one made-up video installed.
class MediaPicturesTest : public ::testing::Test {
protected:
    // The factory has to be in place before install(), because attaching a runtime asks for a
    // poster at once. That request is then dropped and the records are reset, so each test counts
    // from zero.
    MediaPicturesTest() {
        store.grabberFactory = factoryOf(grabber, made);
        store.posterRetryDelay = std::chrono::milliseconds(1);
        install();
        grabber->pending.clear();  // the poster's request
        grabber->times.clear();
        grabber->log.clear();
        *made = 0;
    }

    // Attaches a fresh runtime under the same asset id, so a second call after forget() acts as
    // importing the file again.
    std::shared_ptr<MediaRuntime> install(double duration = 10) {
        asset.endSecond = duration;
        auto runtime = madeUpRuntime();
        store.attachRuntime(runtime, asset);
        return runtime;
    }

    // The grabber and the counter are declared before the store, so they are ready first and are
    // destroyed after it.
    std::shared_ptr<FakeFrameGrabber> grabber = std::make_shared<FakeFrameGrabber>();
    std::shared_ptr<int> made = std::make_shared<int>(0);
    MediaStore store;
    MediaAsset asset = [] {
        MediaAsset a;
        a.id = Uuid::random();
        a.path = "/nowhere/clip.mp4";
        a.kind = MediaKind::video;
        return a;
    }();
};

TEST_F(MediaPicturesTest, ThumbnailsAreAskedOncePerMillisecondAndCachedWhenTheyArrive) {
    int updates = 0;
    store.onVisualUpdate = [&] { ++updates; };
    // Times are rounded to milliseconds for the key: 1.0004 s and 1.0 s both become 1000 ms. The
    // grabber still gets the exact time of the first call.
    EXPECT_FALSE(store.thumbnail(asset.id, 1.0004));
    EXPECT_FALSE(store.thumbnail(asset.id, 1.0));  // the same key, pending
    ASSERT_EQ(grabber->times, std::vector<double>{1.0004});
    grabber->answer(filled(Qt::red));
    ASSERT_TRUE(spinUntil([&] { return store.pendingThumbs.empty(); }, 60000));
    auto cached = store.thumbnail(asset.id, 1.0);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->pixel(0, 0), QColor(Qt::red).rgb());
    ASSERT_TRUE(spinUntil([&] { return updates == 1; }, 60000));

    // Without an image the key is only released, so a later call asks again.
    EXPECT_FALSE(store.thumbnail(asset.id, 2));
    grabber->answer(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return store.pendingThumbs.empty(); }, 60000));
    EXPECT_FALSE(store.thumbnail(asset.id, 2));
    // One request for 1.0004 s and two for 2 s, the second of them made after the empty answer had
    // released the key.
    EXPECT_EQ(grabber->times.size(), 3u);

    // Nothing is asked without a runtime, or for a time that isn't a number.
    EXPECT_FALSE(store.thumbnail(Uuid::random(), 1));
    EXPECT_FALSE(store.thumbnail(asset.id, std::nan("")));
    EXPECT_FALSE(store.thumbnail(asset.id, 1e300));
    // The one key left belongs to the second request for 2 s, which is still unanswered. The
    // unknown asset, the NaN and the time too large for a key added none.
    EXPECT_EQ(store.pendingThumbs.size(), 1u);
}

TEST_F(MediaPicturesTest, TheThumbnailCacheIsEmptiedOnceItHoldsMoreThanFifteenHundred) {
    // The limit is checked before the new picture goes in: with 1500 held it is added and makes
    // 1501, with 1501 held the cache is emptied first and the new picture is left alone.
    for (std::size_t held : {std::size_t{1500}, std::size_t{1501}}) {
        store.thumbs.clear();
        // Random ids keep the keys distinct, and null images take no bytes, so the count limit is
        // the one being tested.
        for (std::size_t i = 0; i < held; ++i)
            store.thumbs[ThumbKey{Uuid::random(), 0}] = QImage();
        store.thumbnail(asset.id, 3);
        grabber->answer(filled(Qt::blue));
        ASSERT_TRUE(spinUntil([&] { return store.pendingThumbs.empty(); }, 60000));
        EXPECT_EQ(store.thumbs.size(), held == 1500 ? 1501u : 1u);
    }
}

// Well under the count limits, the caches are emptied too once their pictures would pass their bytes:
// full-size thumbnails and scrub frames of an afternoon's skimming stay within what they may take.
TEST_F(MediaPicturesTest, ThePictureCachesKeepWithinTheirBytes) {
    // Holds a reference to the store's own map with its byte limit and the call that fills it, so
    // one loop can test both caches.
    struct Cache {
        const char* name;
        std::unordered_map<ThumbKey, QImage, ThumbKeyHash>& pictures;
        std::size_t bytes;
        std::function<void(double)> ask;
    };
    const Cache caches[] = {
        {"thumbnails", store.thumbs, MediaStore::thumbBytes, [&](double t) { store.thumbnail(asset.id, t); }},
        {"scrub frames", store.scrubFrames, MediaStore::scrubFrameBytes,
         [&](double t) { store.scrubFrame(asset.id, t, [](QImage) {}); }},
    };
    // At four bytes a pixel this is 400 * 240 * 4 = 384000 bytes.
    const QImage picture = filled(Qt::blue, 400, 240);
    const auto each = static_cast<std::size_t>(picture.sizeInBytes());
    for (const Cache& cache : caches) {
        SCOPED_TRACE(cache.name);
        // As many as fit, and the one that would pass the bound.
        const std::size_t fit = cache.bytes / each;
        // The byte limit has to be reached at fewer than 600 pictures, or the cache could be
        // emptied for its count and the test would prove nothing about bytes.
        ASSERT_LT(fit + 1, std::size_t{600}) << "the count limit would empty it first";
        cache.pictures.clear();
        // Leaves room for exactly one more: with fit - 1 pictures held, the one for 3 s fills the
        // last place and the one for 4 s would pass the limit. The entries share one block of
        // pixels, since copying a QImage doesn't copy its data, so the test itself needs little
        // memory.
        for (std::size_t i = 0; i + 1 < fit; ++i) cache.pictures[ThumbKey{Uuid::random(), 0}] = picture;
        for (const double t : {3.0, 4.0}) {
            cache.ask(t);
            grabber->answer(picture);
            ASSERT_TRUE(spinUntil([&] { return cache.pictures.count(*ThumbKey::at(asset.id, t)) == 1; }, 60000));
        }
        // The picture for 4 s found no room, so the cache was emptied and holds that picture
        // alone.
        EXPECT_EQ(cache.pictures.size(), 1u);
        std::size_t held = 0;
        for (const auto& [key, image] : cache.pictures) held += static_cast<std::size_t>(image.sizeInBytes());
        EXPECT_LE(held, cache.bytes);
    }
}

TEST_F(MediaPicturesTest, AnswersForAReplacedRuntimeChangeNothing) {
    store.thumbnail(asset.id, 1);
    bool scrubbed = false;
    store.scrubFrame(asset.id, 1, [&](QImage) { scrubbed = true; });
    // Imported again: the old runtime's answers arrive afterwards.
    store.forget(asset.id);
    install();
    // Answers go to the oldest request first: the old runtime's thumbnail, then its scrub frame.
    // Their callbacks still run, but must leave the caches and the caller's function untouched.
    grabber->answer(filled(Qt::red));
    grabber->answer(filled(Qt::red));
    grabber->answer(filled(Qt::red));  // the new runtime's poster
    // The poster is answered last, so its arrival is the sign to check what the two answers before
    // it did.
    ASSERT_TRUE(spinUntil([&] { return store.posters().count(asset.id) != 0; }, 60000));
    EXPECT_TRUE(store.thumbs.empty());
    EXPECT_TRUE(store.scrubFrames.empty());
    EXPECT_FALSE(scrubbed);
}

TEST_F(MediaPicturesTest, PostersComeFromNearTheStartAndAreRetriedFiveTimes) {
    // The poster time follows the duration up to a limit: 4 s gives 0.4 s, a tenth, while 30 s
    // gives 1 s and not 3 s. A duration of zero asks for the very first picture.
    for (auto [duration, time] : {std::pair{4.0, 0.4}, {30.0, 1.0}, {0.0, 0.0}}) {
        asset.endSecond = duration;
        grabber->times.clear();
        store.requestPoster(asset, store.runtimes[asset.id], 0);
        ASSERT_EQ(grabber->times.size(), 1u);
        EXPECT_DOUBLE_EQ(grabber->times[0], time) << duration;
        grabber->pending.clear();
    }

    grabber->times.clear();
    grabber->answerAtOnce = [](int, double) { return std::nullopt; };
    store.requestPoster(asset, store.runtimes[asset.id], 0);
    // Six requests are the first one and five retries. With the fixture's delay of 1 ms, doubled
    // after each failure, the waits are 1, 2, 4, 8 and 16 ms.
    ASSERT_TRUE(spinUntil([&] { return grabber->times.size() == 6; }, 60000));
    // No seventh request follows (the last wait would have been 32 ms).
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(grabber->times.size(), 6u);
    EXPECT_TRUE(store.posters().empty());
}

TEST_F(MediaPicturesTest, PostersAreAskedAFewAtATimeAndEveryOneComes) {
    // The fixture's poster request was dropped unanswered: its place comes back all the same.
    ASSERT_TRUE(spinUntil([&] { return store.postersAsked() == 0; }, 60000));

    // A burst of files, as a large import opens them: the grabbers are asked for a few posters only.
    const int files = 3 * MediaStore::postersAtOnce;
    std::vector<MediaAsset> assets;
    for (int i = 0; i < files; ++i) {
        MediaAsset a = asset;
        a.id = Uuid::random();
        a.endSecond = 4;
        store.attachRuntime(madeUpRuntime(), a);
        assets.push_back(a);
    }
    // Attaching asks for posters right away until the limit is reached, and the other two thirds
    // wait in line. The fake keeps its requests unanswered, so both numbers hold still here.
    EXPECT_EQ(grabber->pending.size(), static_cast<std::size_t>(MediaStore::postersAtOnce));
    EXPECT_EQ(store.postersWaiting(), static_cast<std::size_t>(files - MediaStore::postersAtOnce));

    // One let go of while it waits in line is never asked for.
    const MediaAsset gone = assets.back();
    // The last file attached is certain to be waiting still, because three times as many files
    // were attached as may be asked for at once.
    store.forget(gone.id);

    // Each answer lets the next in line be asked; never more than the few at once.
    std::size_t asked = grabber->times.size();
    while (!grabber->pending.empty()) {
        grabber->answer(filled(Qt::green));
        // Goes on when the next request has come or when the line is empty. Without the second
        // condition the last few answers, which bring no further request, would wait until the
        // time runs out.
        ASSERT_TRUE(spinUntil([&] { return grabber->times.size() > asked || store.postersWaiting() == 0; }, 60000));
        asked = grabber->times.size();
        EXPECT_LE(grabber->pending.size(), static_cast<std::size_t>(MediaStore::postersAtOnce));
    }
    ASSERT_TRUE(spinUntil([&] { return store.postersAsked() == 0; }, 60000));
    // The fixture cleared its own request from the record, so this counts the burst alone: one
    // request for each file except the forgotten one.
    EXPECT_EQ(grabber->times.size(), static_cast<std::size_t>(files - 1));
    EXPECT_EQ(store.posters().size(), static_cast<std::size_t>(files - 1));
    EXPECT_FALSE(store.posters().count(gone.id));
    EXPECT_EQ(store.postersWaiting(), 0u);
}

TEST_F(MediaPicturesTest, ScrubFramesComeAtOnceWhenCachedAndOnlyTheLatestIsDecoded) {
    std::vector<QRgb> seen;
    auto note = [&](QImage image) { seen.push_back(image.pixel(0, 0)); };
    store.scrubFrame(asset.id, 2, note);
    // Earlier requests are cancelled before the new one is made; in the other order the new
    // request would be cancelled with them.
    EXPECT_EQ(grabber->log, (std::vector<std::string>{"cancel", "request"}));
    EXPECT_EQ(*made, 1);  // the scrub grabber, made on first use
    grabber->answer(filled(Qt::green));
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }, 60000));

    // 2.0001 s rounds to the same 2000 ms key as 2 s. The log stays at two entries, so a cached
    // frame neither cancels nor requests anything.
    store.scrubFrame(asset.id, 2.0001, note);  // cached: answered before the call returns
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(grabber->log.size(), 2u);
    EXPECT_EQ(seen[1], QColor(Qt::green).rgb());

    // An answer without a picture calls nothing.
    store.scrubFrame(asset.id, 5, note);
    grabber->answer(std::nullopt);
    // The condition is never true, so this waits out its 50 ms and gives an unwanted callback time
    // to show itself.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(*made, 1);  // and kept
}

TEST_F(MediaPicturesTest, ViewerFramesNeedPictures) {
    std::vector<QImage> seen;
    // With true the outstanding requests are cancelled first, with false they are left alone,
    // hence one "cancel" before two "request" entries. The fake merely logs a cancel and keeps its
    // pending list, so both requests can still be answered.
    store.viewerFrame(asset.id, 1, true, [&](QImage image) { seen.push_back(image); });
    store.viewerFrame(asset.id, 2, false, [&](QImage image) { seen.push_back(image); });
    EXPECT_EQ(grabber->log, (std::vector<std::string>{"cancel", "request", "request"}));
    grabber->answer(std::nullopt);
    grabber->answer(filled(Qt::yellow));
    // The first answer held no picture and its callback isn't called, so one picture is seen, the
    // yellow one.
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }, 60000));
    EXPECT_TRUE(store.thumbs.empty() && store.scrubFrames.empty());  // never cached

    // Sound only: nothing is asked and nothing is answered.
    MediaAsset sound;
    sound.id = Uuid::random();
    // Without a video track the factory gives no grabber, so the viewer call below has nothing to
    // ask and the log stays at three entries.
    store.attachRuntime(madeUpRuntime("/nowhere/sound.wav", false, true), sound);
    store.viewerFrame(sound.id, 1, true, [&](QImage image) { seen.push_back(image); });
    EXPECT_EQ(grabber->log.size(), 3u);
}

TEST_F(MediaPicturesTest, ForgettingAnAssetDropsEveryPictureOfItAndNothingElse) {
    const Uuid other = Uuid::random();
    // The containers are filled by hand for two ids, so that what remains afterwards shows whether
    // forget() removed too little or too much.
    for (const Uuid& id : {asset.id, other}) {
        store.thumbs[ThumbKey{id, 1}] = filled(Qt::red);
        store.pendingThumbs.insert(ThumbKey{id, 2});
        store.scrubFrames[ThumbKey{id, 3}] = filled(Qt::red);
        store.waveforms[id] = std::make_shared<const Waveform>();
        store.waveformJobs.insert(id);
    }
    store.forget(asset.id);
    EXPECT_EQ(store.thumbs.size(), 1u);
    EXPECT_EQ(store.thumbs.count(ThumbKey{other, 1}), 1u);
    EXPECT_EQ(store.pendingThumbs.size(), 1u);
    EXPECT_EQ(store.scrubFrames.size(), 1u);
    EXPECT_EQ(store.waveforms.count(asset.id), 0u);
    EXPECT_EQ(store.waveformJobs.count(asset.id), 0u);
    EXPECT_EQ(store.runtimes.count(asset.id), 0u);
}

TEST_F(MediaPicturesTest, LogAndHdrSourcesGetStripsButNoScrubProxy) {
    grabber->answerAtOnce = [](int, double) { return filled(Qt::red); };
    // The strips have a factory of their own, apart from the store's, so it needs the fake as
    // well.
    store.strips->grabberFactory = factoryOf(grabber);
    auto runtime = store.runtimes[asset.id];
    store.warmUpVideo(runtime, asset);
    EXPECT_EQ(store.strips->work().working(), asset.id);
    EXPECT_EQ(store.scrubCache->work().working(), asset.id);

    MediaAsset hdr = asset;
    hdr.id = Uuid::random();
    auto hdrRuntime = madeUpRuntime("/nowhere/hdr.mov");
    hdrRuntime->sourceColor = SourceColor::hlg;
    store.warmUpVideo(hdrRuntime, hdr);
    // The first asset is still being worked on, so the HDR one waits behind it for its strip. For
    // the scrub proxy it isn't queued at all, because of its source colour.
    EXPECT_EQ(store.strips->work().queue().size(), 1u);
    EXPECT_TRUE(store.scrubCache->work().queue().empty());

    // A strip picture that isn't there yet is asked for first in line.
    MediaAsset third = asset;
    third.id = Uuid::random();
    store.attachRuntime(madeUpRuntime("/nowhere/third.mp4"), third);
    // The call returns nothing yet, but puts this asset ahead of the HDR one that was already
    // waiting.
    EXPECT_FALSE(store.stripImage(third, 0.5));
    EXPECT_EQ(store.strips->work().queue().front().id, third.id);
    ASSERT_TRUE(spinUntil([&] { return store.stripImage(third, 0.5).has_value(); }, 60000));
}

TEST(MediaPictures, TheFileItselfGivesPosterThumbnailsAndFrames) {
    MediaFixtures fixtures;
    const auto path = fixtures.get("wide.mp4", joined(videoInput("testsrc", 640, 360, 10, 1), h264Options())).string();
    MediaStore store;
    auto asset = await<std::optional<MediaAsset>>([&](auto done) { store.importFile(path, std::nullopt, done); });
    ASSERT_TRUE(asset && *asset);
    const Uuid id = (*asset)->id;
    ASSERT_TRUE(spinUntil([&] { return store.posters().count(id) != 0; }, 60000));
    // The 640 by 360 source keeps its shape at every size: 480 by 270 here, 213 by 120 for the
    // thumbnail (120 * 16 / 9 is 213.3), 400 by 225 for the scrub frame and full size for the
    // viewer.
    EXPECT_EQ(store.posters().at(id).size(), QSize(480, 270));

    // The first call starts the request and returns nothing; the calls repeated by the wait find
    // the key pending until the picture is cached.
    ASSERT_TRUE(spinUntil([&] { return store.thumbnail(id, 0.5).has_value(); }, 60000));
    EXPECT_EQ(store.thumbnail(id, 0.5)->size(), QSize(213, 120));
    std::optional<QImage> scrubbed, viewed;
    store.scrubFrame(id, 0.8, [&](QImage image) { scrubbed = image; });
    store.viewerFrame(id, 0.8, false, [&](QImage image) { viewed = image; });
    ASSERT_TRUE(spinUntil([&] { return scrubbed && viewed; }, 60000));
    EXPECT_EQ(scrubbed->size(), QSize(400, 225));
    EXPECT_EQ(viewed->size(), QSize(640, 360));
}

}  // namespace
}  // namespace lumivane
