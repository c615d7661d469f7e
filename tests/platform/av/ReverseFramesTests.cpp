#include <atomic>
#include <cmath>
#include <future>

#include <gtest/gtest.h>

#include "platform/av/MediaFile.h"
#include "platform/av/ReverseFrames.h"
#include "support/HeldPasses.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;

// Frame n of this clip is a flat grey of luma 16 + 7n, so every picture tells its own number.
class ReverseFramesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures = new MediaFixtures(); }
    static void TearDownTestSuite() { delete fixtures; }

    static std::shared_ptr<ReverseFrames> source(const std::string& name, const Arguments& arguments) {
        auto path = fixtures->get(name, arguments);
        auto info = av::probeMediaFile(path.string());
        EXPECT_TRUE(info.ok());
        auto file = std::make_shared<const av::MediaFileInfo>(*info);
        const av::TrackInfo& video = file->tracks.at(0);
        auto frames = std::make_shared<ReverseFrames>(file, video, video.naturalWidth, video.naturalHeight,
                                                      ReverseFrames::PixelFormat::yuv420p8, video.nominalFrameRate,
                                                      std::nullopt);
        ReverseFrames::registerSource(frames);
        return frames;
    }
    static std::shared_ptr<ReverseFrames> counting() {
        return source("counting.mp4",
                      joined(lavfiInput("nullsrc=s=64x64:r=10:d=3,geq=lum='16+7*N':cb=128:cr=128"),
                             Arguments{"-c:v", "libx264", "-g", "10", "-pix_fmt", "yuv420p"}));
    }
    // The number a picture shows (its grey level, back through the video-range conversion).
    static int number(const std::optional<av::VideoFrame>& frame) {
        if (!frame) return -1;
        int grey = (*frame->pixels)[static_cast<std::size_t>(frame->bytesPerLine) * 32 + 32 * 4 + 1];
        return static_cast<int>(std::lround((grey / 255.0 * 219.0) / 7.0));
    }

    static inline MediaFixtures* fixtures = nullptr;
};

TEST(ReverseFramesChunks, LengthFollowsFrameRateAndLimit) {
    struct Case {
        std::int64_t limit;
        double fps;
        double length;
    };
    for (const Case& c : {Case{1920, 30, 0.5}, Case{1920, 60, 16.0 / 60}, Case{1920, 120, 0.15}, Case{3840, 30, 0.25},
                          Case{3840, 120, 0.1}, Case{2000, 10, 0.5}, Case{2001, 60, 8.0 / 60}})
        EXPECT_DOUBLE_EQ(ReverseFrames::chunkLength(c.limit, c.fps), c.length) << c.limit << " @ " << c.fps;

    // Large decoded pictures make short chunks, at most a tenth of the memory limit; 1080p keeps the above.
    struct Sized {
        std::int64_t limit;
        double fps;
        std::size_t pictureBytes;
        double length;
    };
    const std::size_t hd = 1920 * 1080 * 3 / 2, uhd = 3840 * 2160 * 3 / 2, past8k = 8192 * 4320 * 3 / 2;
    for (const Sized& c : {Sized{1920, 30, hd, 0.5}, Sized{3840, 30, hd, 0.25}, Sized{3840, 30, uhd, 4.0 / 30},
                           Sized{1920, 30, uhd, 4.0 / 30}, Sized{3840, 60, uhd, 4.0 / 60},
                           Sized{3840, 120, uhd, 4.0 / 120}, Sized{1920, 25, 2 * uhd, 2.0 / 25},
                           Sized{3840, 30, past8k, 1.0 / 30}})
        EXPECT_DOUBLE_EQ(ReverseFrames::chunkLength(c.limit, c.fps, c.pictureBytes), c.length)
            << c.limit << " @ " << c.fps << ", " << c.pictureBytes << " bytes";
}

TEST_F(ReverseFramesTest, AnswersTheFrameBeforeOrAtTheTime) {
    auto frames = counting();  // 10 fps, limit 1920: chunks of 0.5 s, five frames each
    struct Case {
        double t;
        int reverse;  // the last frame before t
        int forward;  // the last frame at or before t
    };
    const Case cases[] = {
        {0.0, 0, 0},      // at the start both answer the first frame
        {0.9, 8, 9},      // at a frame's own time only forward play shows it
        {0.95, 9, 9},
        {1.0, 9, 10},     // a chunk edge: reverse uses chunk 1 and finds frame 9
        {0.500001, 4, 5}, // nothing in chunk 1 before t: the last frame of chunk 0
        {2.55, 25, 25},
        {2.99, 29, 29},
        {5.0, -1, -1},    // two chunks past the end: nothing to show
    };
    for (const Case& c : cases) {
        EXPECT_EQ(number(frames->frame(1920, c.t)), c.reverse) << "reverse at " << c.t;
        EXPECT_EQ(number(frames->forwardFrame(1920, c.t)), c.forward) << "forward at " << c.t;
    }
}

std::vector<std::int64_t> indexes(const std::vector<ReverseFrames::Key>& keys) {
    std::vector<std::int64_t> out;
    for (const auto& k : keys) out.push_back(k.index);
    return out;
}

TEST_F(ReverseFramesTest, DecodesEachChunkOnceAndRunsBelowItInOnePass) {
    auto frames = counting();
    const double length = ReverseFrames::chunkLength(1920, 10);
    frames->chunk(0, 1920, length)->decoded.wait();
    frames->chunk(1, 1920, length)->decoded.wait();
    EXPECT_EQ(frames->decodesStarted(), 2);
    frames->chunk(0, 1920, length);  // a cached chunk is refreshed, not decoded again
    EXPECT_EQ(frames->decodesStarted(), 2);
    // The missing chunks below one asked for come in the same pass, one decoder's run, down to the
    // keyframe it starts from (one a second here): chunk 3 brings chunk 2, chunk 5 brings 4 but not 3.
    frames->chunk(3, 1920, length)->decoded.wait();
    EXPECT_EQ(frames->decodesStarted(), 3);
    EXPECT_EQ(indexes(frames->chunkKeys()), (std::vector<std::int64_t>{0, 1, 2, 3}));
    frames->chunk(5, 1920, length)->decoded.wait();
    EXPECT_EQ(frames->decodesStarted(), 4);
    EXPECT_EQ(indexes(frames->chunkKeys()), (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5}));
    frames->chunk(0, 640, length)->decoded.wait();  // another limit is another chunk
    EXPECT_EQ(frames->decodesStarted(), 5);

    // Another instance decoding takes the chunks of one that has been idle.
    auto other = counting();
    frames->ageLastTouched(std::chrono::seconds(3));
    other->chunk(0, 1920, length)->decoded.wait();
    EXPECT_TRUE(frames->chunkKeys().empty());
    EXPECT_EQ(other->chunkKeys().size(), 1u);

    // So does work that asks for the memory (an export), from every idle instance and no other.
    frames->chunk(1, 1920, length)->decoded.wait();
    ReverseFrames::dropIdleChunks();
    EXPECT_EQ(other->chunkKeys().size(), 1u);
    EXPECT_FALSE(frames->chunkKeys().empty());
    other->ageLastTouched(std::chrono::seconds(3));
    ReverseFrames::dropIdleChunks();
    EXPECT_TRUE(other->chunkKeys().empty());
    EXPECT_FALSE(frames->chunkKeys().empty());
}

TEST_F(ReverseFramesTest, PlayingBackThroughOneLongKeyframeIntervalDecodesItOnceAPass) {
    // Thirty pictures, one keyframe: every chunk needs the decoder to start at the first picture.
    auto frames = source("long.mp4", joined(lavfiInput("nullsrc=s=64x64:r=10:d=3,geq=lum='16+7*N':cb=128:cr=128"),
                                            Arguments{"-c:v", "libx264", "-g", "300", "-pix_fmt", "yuv420p"}));
    for (int n = 29; n >= 0; --n) EXPECT_EQ(number(frames->frame(1920, n / 10.0 + 0.05)), n) << n;
    // Six chunks of small pictures fit one pass: the first request decoded them all.
    EXPECT_EQ(frames->decodesStarted(), 1);

    // With a pass a chunk, jumps stop the decoding ahead of the place left; every answer stays right.
    auto jumping = source("long.mp4", {});
    jumping->setMemoryLimit(6 * 5 * 64 * 64 * 3 / 2);
    for (int n : {29, 28, 3, 2, 27, 12, 0, 29, 14})
        EXPECT_EQ(number(jumping->frame(1920, n / 10.0 + 0.05)), n) << "after a jump, " << n;
}

TEST_F(ReverseFramesTest, KeepsToItsMemoryLimitDroppingTheLeastRecentlyUsed) {
    auto frames = counting();
    const std::size_t chunkBytes = 5 * 64 * 64 * 3 / 2;  // five 64×64 4:2:0 pictures
    frames->setMemoryLimit(3 * chunkBytes);
    // Room for one chunk ahead, so a chunk a pass. Playing backwards from the end keeps the chunks
    // of the last request and as many more as fit.
    for (int n = 29; n >= 0; --n) {
        EXPECT_EQ(number(frames->frame(1920, n / 10.0 + 0.05)), n) << n;
        EXPECT_LE(frames->bytesHeld(), 4 * chunkBytes) << n;
    }
    const auto kept = indexes(frames->chunkKeys());
    EXPECT_LE(kept.size(), 4u);
    EXPECT_EQ(kept.front(), 0);  // the last request's
    EXPECT_GE(frames->decodesStarted(), 6);
}

TEST_F(ReverseFramesTest, FourKPicturesComeInShortChunksAndAWholeSecondInOnePass) {
    // A second of 4K at 30 fps, one keyframe, each picture a flat grey telling its number.
    auto frames = source("counting-4k.mp4",
                         joined(lavfiInput("nullsrc=s=64x64:r=30:d=1,geq=lum='16+7*N':cb=128:cr=128,"
                                           "scale=3840:2160:flags=neighbor,setsar=1"),
                                Arguments{"-c:v", "libx264", "-preset", "ultrafast", "-g", "300", "-pix_fmt",
                                          "yuv420p"}));
    // Chunks of four pictures: the thirty fit one pass within the memory limit, and come in order.
    for (int n = 29; n >= 0; --n) {
        EXPECT_EQ(number(frames->frame(3840, n / 30.0 + 0.01)), n) << n;
        EXPECT_LE(frames->bytesHeld(), frames->memoryLimit()) << n;
    }
    EXPECT_EQ(frames->decodesStarted(), 1);
    EXPECT_EQ(frames->chunkKeys().size(), 8u);
}

TEST_F(ReverseFramesTest, ALimitLeftForAnotherPinsNoChunk) {
    auto frames = counting();
    const std::size_t chunkBytes = 5 * 64 * 64 * 3 / 2;
    frames->setMemoryLimit(3 * chunkBytes);
    EXPECT_EQ(number(frames->frame(1920, 2.95)), 29);
    // Played on at another limit, the chunks the last request at 1920 wanted soon make room like any other.
    for (int n = 29; n >= 0; --n) EXPECT_EQ(number(frames->frame(640, n / 10.0 + 0.05)), n) << n;
    for (const auto& key : frames->chunkKeys()) EXPECT_NE(key.limit, 1920) << "chunk " << key.index << " still held";
    EXPECT_LE(frames->bytesHeld(), 4 * chunkBytes);
}

TEST_F(ReverseFramesTest, TheChunkAskedForAtOneLimitMakesRoomFromAnothersChunks) {
    auto frames = counting();
    const std::size_t chunkBytes = 5 * 64 * 64 * 3 / 2;
    frames->setMemoryLimit(2 * chunkBytes);
    EXPECT_EQ(number(frames->frame(1920, 2.95)), 29);  // chunks 5 and 4 at 1920, both wanted
    frames->chunk(4, 1920, ReverseFrames::chunkLength(1920, 10))->decoded.wait();
    // Asked for at once at another limit, its chunk takes the place of one of those rather than go past
    // the memory limit.
    EXPECT_EQ(number(frames->frame(640, 2.95)), 29);
    EXPECT_LE(frames->bytesHeld(), 2 * chunkBytes);
    EXPECT_EQ(number(frames->frame(1920, 2.85)), 28);  // and the first limit is answered as ever
    EXPECT_LE(frames->bytesHeld(), 2 * chunkBytes);
}

TEST_F(ReverseFramesTest, OnlyLivePlaybackIsAnsweredBeforeItsPictureIsDecoded) {
    auto frames = counting();  // chunks of 0.5 s, a keyframe a second
    frames->setLiveWait(std::chrono::seconds(0));
    HeldPasses held(*frames);

    // A request that is not live waits for the exact picture, however long decoding takes.
    auto exact = std::async(std::launch::async, [&] { return number(frames->frame(1920, 1.95)); });
    ASSERT_TRUE(held.waitForPasses(1));  // its passes are queued (chunks 2 and 3, then 0 and 1 ahead)

    // Live playback at the same limit is answered at once from what is there (nothing yet), as when a
    // picture takes too long; its jump stops no pass the waiting request wants.
    EXPECT_EQ(number(frames->forwardFrame(1920, 2.95, {true, {}})), -1);

    // Cancelled, a waiting request gives up with none.
    std::atomic<bool> cancel = false;
    auto cancelled = std::async(std::launch::async, [&] {
        return number(frames->frame(1920, 2.45, {false, [&] { return cancel.load(); }}));
    });
    EXPECT_EQ(cancelled.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout) << "it didn't wait";
    cancel = true;
    EXPECT_EQ(cancelled.get(), -1);

    held.letGo();
    EXPECT_EQ(exact.get(), 19);
    EXPECT_EQ(number(frames->forwardFrame(1920, 1.0)), 10);
}

TEST_F(ReverseFramesTest, ScalesLargePicturesToEvenSides) {
    auto odd = source("odd.mp4", joined(videoInput("testsrc", 1001, 563, 10, 1),
                                        Arguments{"-c:v", "libx264", "-pix_fmt", "yuv444p"}));
    auto small = odd->frame(500, 0.5);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 500);
    EXPECT_EQ(small->height, 282);
    auto whole = odd->frame(1000, 0.5);  // 1001 is within 1.02 × 1000: left as it is
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 1001);
    EXPECT_EQ(whole->height, 563);
}

}  // namespace
}  // namespace lumivane
