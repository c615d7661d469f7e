#include "platform/av/TrackFrameReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/av/MediaFile.h"
#include "platform/av/StreamDecoder.h"
#include "support/EveryPicture.h"
#include "support/MediaFixtures.h"

namespace lumivane::av {
namespace {

using namespace testsupport;

constexpr int rate = 30;

class TrackFrameReaderTest : public MediaFixtureSuite {
protected:
    // 3 s of moving pictures at 30 fps, a keyframe every second, runs of B-frames (some referred to,
    // some not) between the others.
    static std::string clip() {
        return fixtures
            ->get("gops.mp4", joined(videoInput("testsrc2", 192, 108, rate, 3), h264Options(rate), Arguments{"-bf", "3"}))
            .string();
    }
    static CompositionSource source() {
        auto info = probeMediaFile(clip());
        EXPECT_TRUE(info);
        auto file = std::make_shared<MediaFileInfo>(*info);
        return {file, file->tracks.at(0)};
    }
    // Every picture of the clip, decoded from the start one after another, by frame number.
    static std::map<int, VideoFrame> everyPicture() { return testsupport::everyPicture(clip(), rate); }
    // The picture type of every frame number.
    static std::map<int, AVPictureType> pictureTypes() {
        std::map<int, AVPictureType> types;
        auto decoder = StreamDecoder::open(clip(), 0, TrackType::video, nullptr);
        EXPECT_TRUE(decoder);
        FramePtr frame = makeFrame();
        double time = 0;
        while (auto got = (*decoder)->nextFrame(*frame, time)) {
            if (!*got) break;
            types[static_cast<int>(std::lround(time * rate))] = frame->pict_type;
        }
        return types;
    }
};

void expectSamePicture(const VideoFrame& got, const VideoFrame& expected, const std::string& what) {
    ASSERT_TRUE(got.pixels && expected.pixels) << what;
    EXPECT_NEAR(got.time, expected.time, 1e-6) << what;
    ASSERT_EQ(got.width, expected.width) << what;
    ASSERT_EQ(got.height, expected.height) << what;
    ASSERT_EQ(got.bytesPerLine, expected.bytesPerLine) << what;
    EXPECT_TRUE(*got.pixels == *expected.pixels) << what << ": the pixels differ";
}

TEST_F(TrackFrameReaderTest, PicturesAfterASeekOrACatchUpEqualThoseDecodedFromTheStart) {
    const auto all = everyPicture();
    ASSERT_EQ(all.size(), 3u * rate);
    const auto types = pictureTypes();
    ASSERT_EQ(types.at(rate), AV_PICTURE_TYPE_I);
    int bFrames = 0;
    for (int n = rate; n < 2 * rate; ++n) bFrames += types.at(n) == AV_PICTURE_TYPE_B;
    ASSERT_GE(bFrames, 10) << "the fixture should have runs of B-frames";

    const auto media = source();
    // A fresh reader seeks to the keyframe before a time past its first second, then catches up; below
    // it, it decodes from the start. Every picture of the second GOP (the keyframe, B- and P-frames, the
    // last one before the next keyframe), times between pictures, and times in the other GOPs.
    struct Case {
        double time;
        int expected;
    };
    std::vector<Case> cases;
    for (int n = rate; n < 2 * rate; ++n) cases.push_back({static_cast<double>(n) / rate, n});
    cases.push_back({1.51, 45});                  // between two pictures: the one showing
    cases.push_back({2.0 - 0.5 / rate, 2 * rate - 1});
    cases.push_back({0.5, 15});                    // from the start, no seek
    cases.push_back({0.99, 29});
    cases.push_back({2.5 + 0.2 / rate, 75});
    cases.push_back({9.0, 3 * rate - 1});          // past the end: the last picture
    for (const Case& c : cases) {
        // A reader as playback makes it, and one as stills make it (one decoding thread, the picture
        // converted while the next one is decoded).
        for (const bool still : {false, true}) {
            TrackFrameReader reader(VideoOutput{}, still ? 1 : 0, 0, still);
            auto got = reader.frameAt(media, c.time);
            ASSERT_TRUE(got) << got.error().message;
            expectSamePicture(*got, all.at(c.expected), "at " + std::to_string(c.time) + (still ? " (still)" : ""));
        }
    }

    // A reader already showing a picture, asked for one further on in the same GOP (decoding forward,
    // no seek), and then for each picture after that in turn.
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{31, 49}, {33, 58}, {rate, 2 * rate + 7}}) {
        TrackFrameReader reader(VideoOutput{});
        ASSERT_TRUE(reader.frameAt(media, static_cast<double>(from) / rate));
        const int seeks = reader.seeks();
        for (int n : {to, to + 1, to + 2}) {
            auto got = reader.frameAt(media, static_cast<double>(n) / rate);
            ASSERT_TRUE(got) << got.error().message;
            expectSamePicture(*got, all.at(n), "from " + std::to_string(from) + " to " + std::to_string(n));
        }
        EXPECT_EQ(reader.seeks(), seeks + (to >= 2 * rate ? 1 : 0));
    }
}

// A live reader showing pictures at half their size or less takes the halves its decoder makes while
// decoding (one thread), and they are the pictures a decoder on two threads, which halves afterwards,
// gives; a live reader shown larger, and any other, asks for no halves.
TEST_F(TrackFrameReaderTest, ALiveReaderShownAtHalfTakesThePicturesHalvedWhileDecoding) {
    const auto media = source();
    const auto live = [](int maxWidth) {
        VideoOutput out;
        out.maxWidth = out.maxHeight = maxWidth;
        out.fastScaling = true;
        return out;
    };
    TrackFrameReader halving(live(90), 1), afterwards(live(90), 2), larger(live(120), 1), still(VideoOutput{}, 1);
    for (int n = 10; n < 40; n += 3) {
        const double time = static_cast<double>(n) / rate;
        auto got = halving.frameAt(media, time), expected = afterwards.frameAt(media, time);
        ASSERT_TRUE(got && expected);
        EXPECT_EQ(got->width, 96);
        expectSamePicture(*got, *expected, "at " + std::to_string(n));
        ASSERT_TRUE(larger.frameAt(media, time) && still.frameAt(media, time));
    }
    EXPECT_GT(halving.halvedWhileDecoding(), 0);
    EXPECT_EQ(afterwards.halvedWhileDecoding(), 0);
    EXPECT_EQ(larger.halvedWhileDecoding(), 0);
    EXPECT_EQ(still.halvedWhileDecoding(), 0);
}


TEST_F(TrackFrameReaderTest, DecoderLeavesOutOnlyUnreferencedPicturesBeforeTheTarget) {
    // Frame times a decoder gives from the keyframe at 1 s on, with and without a target to catch up to.
    const auto timesUpTo = [](std::optional<double> target, double until) {
        std::vector<int> frames;
        auto decoder = StreamDecoder::open(clip(), 0, TrackType::video, nullptr);
        EXPECT_TRUE(decoder);
        if (!decoder) return frames;
        (*decoder)->setCatchUpTarget(target);
        EXPECT_TRUE((*decoder)->seek(1.0));
        FramePtr frame = makeFrame();
        double time = 0;
        while (auto got = (*decoder)->nextFrame(*frame, time)) {
            if (!*got || time > until + 1e-6) break;
            frames.push_back(static_cast<int>(std::lround(time * rate)));
        }
        return frames;
    };
    const auto every = timesUpTo(std::nullopt, 1.9);
    ASSERT_EQ(every.size(), 28u);
    for (int target : {40, 47, 56}) {
        const double at = static_cast<double>(target) / rate;
        const auto some = timesUpTo(at, at + 0.1);
        ASSERT_FALSE(some.empty());
        // Fewer pictures before the target, but the target's own and every one after it.
        const auto before = std::count_if(some.begin(), some.end(), [&](int n) { return n < target; });
        EXPECT_LT(before, target - rate) << "at frame " << target;
        std::vector<int> from(std::find(some.begin(), some.end(), target), some.end());
        EXPECT_EQ(from, (std::vector<int>{target, target + 1, target + 2, target + 3})) << "at frame " << target;
    }
}

}  // namespace
}  // namespace lumivane::av
