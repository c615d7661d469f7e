/*
 * Builds scrub proxies from short generated clips and checks how many pictures they hold, which
 * one a time asks for, their size and colour, and the bytes on disk. Tests on the fixture take a
 * clip from file() and turn stored JPEG bytes back into images with decoded() where pixels matter.
 * ScrubCache::build hands back its result directly, while enqueue works through a queue, so tests
 * of the queue spin the event loop until frames() or work() changes. The last two tests need no
 * video: they give handmade bytes to readFile and dated files to prune.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>

#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "media/ScrubCache.h"
#include "support/HdrPatterns.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;

class ScrubCacheTest : public MediaFixtureSuite {
protected:

    // Recipes are looked up by file name, and at() throws for a name that isn't listed. A clip
    // that couldn't be made records a failure but doesn't stop the test, so the caller goes on
    // with an empty path.
    static std::string file(const std::string& name) {
        // early.mp4 repeats the recipe of two.mp4 under its own name: proxyFile takes just the
        // path, so builds expecting 3 s and 2 s would otherwise meet at one proxy.
        static const std::map<std::string, Arguments> recipes = {
            {"ten.mp4", joined(videoInput("testsrc", 160, 120, 24, 10), h264Options(24))},
            {"two.mp4", joined(videoInput("testsrc", 160, 120, 24, 2), h264Options(24))},
            {"early.mp4", joined(videoInput("testsrc", 160, 120, 24, 2), h264Options(24))},
            // One picture each, in Motion JPEG, which is quick to make at any size.
            {"wide.mov", joined(videoInput("testsrc", 2400, 1350, 1, 1), Arguments{"-c:v", "mjpeg"})},
            {"portrait.mov", joined(videoInput("testsrc", 1080, 1920, 1, 1), Arguments{"-c:v", "mjpeg"})},
            {"sound.wav", joined(sineInput(48000, 1), Arguments{"-c:a", "pcm_s16le"})},
        };
        auto path = fixtures->get(name, recipes.at(name)).string();
        EXPECT_FALSE(path.empty()) << name;
        return path;
    }

    static QImage decoded(const ScrubCache::Store& store, std::size_t index) {
        auto bytes = store.picture(index);
        return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "JPG");
    }
};

// Twelve a second over 10 s makes 120 steps, and one more picture stands at the very end: 121 in
// all, numbered 0 to 120.
TEST_F(ScrubCacheTest, ATenSecondClipGetsTwelvePicturesASecondAndTheNearestIsShown) {
    const std::string path = file("ten.mp4");
    auto cache = std::make_shared<ScrubCache>();
    const Uuid id = Uuid::random();
    cache->enqueue(id, path, 10);
    ASSERT_TRUE(spinUntil([&] { return cache->frames().count(id) != 0; }, 60000));
    const ScrubCache::Store& store = cache->frames().at(id);
    ASSERT_EQ(store.count(), 121u);
    EXPECT_EQ(store.ranges.front().first, 976u);  // 8 + 8 × 121 bytes of header

    const std::string bytes = contentsOf(ScrubCache::proxyFile(path));
    // The file opens with the count as eight little-endian bytes, 0x79 being 121. The length is
    // passed to std::string because the literal contains zero bytes, the first of which would
    // otherwise end it.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x79\0\0\0\0\0\0\0", 8));
    // Ranges are offsets from the start of the file with the end excluded, so the last one ends
    // where the file does.
    EXPECT_EQ(bytes.size(), store.ranges.back().second);

    // Neighbouring pictures differ, so the picture shown can be told.
    ASSERT_NE(decoded(store, 1), decoded(store, 2));
    ASSERT_NE(decoded(store, 2), decoded(store, 3));
    // The picture a time asks for, decoded as a viewer would.
    auto frame = [&](const Uuid& which, double time) -> std::optional<QImage> {
        const auto picture = cache->picture(which, time);
        if (!picture) return std::nullopt;
        return picture->decode();
    };
    EXPECT_EQ(frame(id, 0.125), decoded(store, 2));  // 1.5 rounds up
    EXPECT_EQ(frame(id, 0.125), decoded(store, 2));  // again
    EXPECT_EQ(frame(id, -3), decoded(store, 0));
    // 12 × 1e300 fits no integer type, so the time has to be limited before it becomes an index.
    EXPECT_EQ(frame(id, 1e300), decoded(store, 120));
    EXPECT_FALSE(frame(id, std::nan("")));
    EXPECT_FALSE(frame(Uuid::random(), 1));
    EXPECT_EQ(decoded(store, 0).size(), QSize(160, 120));

    // The file on disk is used again as it is.
    const auto written = fs::last_write_time(ScrubCache::proxyFile(path));
    // build finds the proxy already there: the same ranges come back, and the unchanged write time
    // shows it wasn't written anew.
    auto again = ScrubCache::build(path, 10);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ranges, store.ranges);
    EXPECT_EQ(fs::last_write_time(ScrubCache::proxyFile(path)), written);
}

TEST_F(ScrubCacheTest, AVideoThatEndsEarlyRepeatsItsLastPicture) {
    // Two seconds of pictures where three were expected: the pictures past 2 s repeat the last one.
    auto store = ScrubCache::build(file("early.mp4"), 3);
    ASSERT_TRUE(store);
    ASSERT_EQ(store->count(), 37u);
    // 3 × 12 + 1 gives pictures 0 to 36. Picture 24 falls exactly on 2 s and is left out of the
    // comparison.
    for (std::size_t i = 25; i < 36; ++i) EXPECT_EQ(store->picture(i), store->picture(36)) << i;
    // Pictures 22 and 23, at about 1.83 s and 1.92 s, still come from the clip, so the repeating
    // must not have begun yet.
    EXPECT_NE(store->picture(22), store->picture(23));

    EXPECT_FALSE(ScrubCache::build(file("sound.wav"), 1));  // no pictures, no proxy
}

TEST_F(ScrubCacheTest, PicturesFitNineteenTwentyWithoutTurning) {
    struct Case {
        const char* name;
        QSize size;
    };
    // 2400 × 1350 shrinks by 0.8 to 1920 × 1080. The portrait clip keeps its size, since the limit
    // is on the longer side and not on a height of 1080.
    const Case cases[] = {
        {"wide.mov", {1920, 1080}},
        {"portrait.mov", {1080, 1920}},
    };
    for (const Case& c : cases) {
        auto store = ScrubCache::build(file(c.name), 0.05);
        ASSERT_TRUE(store) << c.name;
        EXPECT_EQ(store->count(), 2u) << c.name;  // ceil(0.6) + 1
        EXPECT_EQ(decoded(*store, 0).size(), c.size) << c.name;
    }
}

TEST_F(ScrubCacheTest, HdrPicturesAreStoredInBT709) {
    const auto picture = fixtures->folder() / "hlg.yuv";
    ASSERT_TRUE(writeHdrPatternPicture(picture, HdrKind::hlg, 192, 108));
    const auto clip = fixtures->get("hlg.mp4", hdrPatternClip(picture, HdrKind::hlg, 0.2, 192, 108));
    auto store = ScrubCache::build(clip.string(), 0.2);
    ASSERT_TRUE(store);
    const QImage first = decoded(*store, 0);
    for (int k = 0; k < 6; ++k) {
        // Takes the middle of six equal bands: at a width of 192, x is 16, 48, 80, 112, 144 and
        // 176, well away from the edges where neighbouring colours mix.
        const QRgb p = first.pixel(first.width() * (2 * k + 1) / 12, first.height() / 2);
        const auto& expected = patternColours()[static_cast<std::size_t>(k)];
        // JPEG's own losses on top of the conversion.
        EXPECT_NEAR(qRed(p), expected[0], 10) << "colour " << k;
        EXPECT_NEAR(qGreen(p), expected[1], 10) << "colour " << k;
        EXPECT_NEAR(qBlue(p), expected[2], 10) << "colour " << k;
    }
}

TEST_F(ScrubCacheTest, ForgettingDuringABuildDropsItsResult) {
    const std::string path = file("two.mp4");
    auto cache = std::make_shared<ScrubCache>();
    const Uuid kept = Uuid::random(), dropped = Uuid::random();

    // Forget and ask again while the build runs: loaded once the requeued work is done.
    cache->enqueue(kept, path, 2);
    ASSERT_EQ(cache->work().working(), kept);
    cache->forget(kept);
    cache->enqueue(kept, path, 2);
    // A request for the item being worked on, made after forget, is noted in again() so that the
    // work is repeated once the running build ends.
    EXPECT_EQ(cache->work().again().count(kept), 1u);
    ASSERT_TRUE(spinUntil([&] { return cache->frames().count(kept) != 0; }, 60000));

    // Forget without asking again: nothing is loaded.
    cache->enqueue(dropped, path, 2);
    cache->enqueue(dropped, path, 2);  // working on it: no second request
    EXPECT_TRUE(cache->work().queue().empty());
    cache->forget(dropped);
    // No entry in frames() will ever appear to wait for, so the test waits for the queue to fall
    // idle instead.
    ASSERT_TRUE(spinUntil([&] { return !cache->work().working(); }, 60000));
    EXPECT_EQ(cache->frames().count(dropped), 0u);

    cache->enqueue(dropped, path, 0);  // no length, no proxy
    EXPECT_FALSE(cache->work().working());
}

// Puts the lowest byte first whatever the machine's own order: 300 becomes 2C 01 and six zero
// bytes.
std::string littleEndian(std::uint64_t value) {
    std::string bytes;
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
}

TEST(ScrubProxyFile, IsCheckedAsAWhole) {
    TempFolder folder;
    const auto path = folder / "x.scrub709";
    // After the count come the end positions of the pictures, measured from the end of the header.
    // Ends 3 and 3 leave the second picture empty. With the largest 64-bit end, adding the 16
    // header bytes would wrap round to 15 and seem to fit in the file, so the check must not rely
    // on that sum.
    const std::pair<const char*, std::string> rejected[] = {
        {"no pictures", littleEndian(0) + "abc"},
        {"only a count", littleEndian(1)},
        {"a header longer than the file", littleEndian(3) + littleEndian(1) + "a"},
        {"an empty picture", littleEndian(2) + littleEndian(3) + littleEndian(3) + "abc"},
        {"a total past the end", littleEndian(1) + littleEndian(10) + "abc"},
        {"a total beyond any file", littleEndian(1) + littleEndian(~0ull) + "abc"},
    };
    for (const auto& [what, bytes] : rejected) {
        putFile(path, bytes);
        EXPECT_FALSE(ScrubCache::readFile(path)) << what;
    }

    putFile(path, littleEndian(2) + littleEndian(1) + littleEndian(3) + "abcXYZ");  // extra bytes are fine
    auto store = ScrubCache::readFile(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->picture(0), "a");
    EXPECT_EQ(store->picture(1), "bc");
}

TEST(ScrubProxyFile, PruningDropsTheLeastRecentlyUsedAboveTheLimit) {
    struct File {
        const char* name;
        std::size_t size;
        long accessed;  // seconds since 1970
    };
    struct Case {
        const char* what;
        std::vector<File> files;
        std::uint64_t limit;
        std::vector<std::string> left;
    };
    // The first case totals 8 against a limit of 6; dropping the 4 bytes of a.scrub709 leaves 4,
    // so b stays although c is newer. In the third, a.scrub709 alone counts towards the limit, and
    // the .scrubhd and .scrub10 files go despite having the latest access times.
    const Case cases[] = {
        {"over: only the oldest goes", {{"b.scrub709", 3, 2000}, {"a.scrub709", 4, 1000}, {"c.scrub709", 1, 3000}}, 6,
         {"b.scrub709", "c.scrub709"}},
        {"exactly at the limit", {{"a.scrub709", 4, 1000}, {"b.scrub709", 2, 2000}}, 6, {"a.scrub709", "b.scrub709"}},
        {"other files neither count nor go; earlier forms always go",
         {{"a.scrub709", 4, 1000}, {"a.scrub709.part", 50, 500}, {"a.strip", 50, 500}, {"old.scrubhd", 1, 5000},
          {"old.scrub10", 1, 5000}},
         6,
         {"a.scrub709", "a.scrub709.part", "a.strip"}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        for (const File& f : c.files) {
            putFile(folder / f.name, std::string(f.size, 'x'));
            // Sets the access time and leaves the modification time as it is, so the order of use
            // comes from access times.
            const struct timespec times[2] = {{f.accessed, 0}, {0, UTIME_OMIT}};
            ::utimensat(AT_FDCWD, (folder / f.name).c_str(), times, 0);
        }
        ScrubCache::prune(folder.path(), c.limit);
        EXPECT_EQ(folder.entries(), c.left) << c.what;
    }
}

}  // namespace
}  // namespace lumivane
