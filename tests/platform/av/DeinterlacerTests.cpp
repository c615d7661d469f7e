#include "platform/av/Deinterlacer.h"

#include <gtest/gtest.h>

#include "platform/av/MediaFile.h"
#include "platform/av/StreamDecoder.h"
#include "platform/av/TrackFrameReader.h"
#include "support/EveryPicture.h"
#include "support/FrameDifference.h"
#include "support/MediaFixtures.h"

namespace lumivane::av {
namespace {

using namespace testsupport;

// Pictures a second of the interlaced clips (fields a second: twice as many).
constexpr int rate = 25;
// How much more a deinterlaced picture may comb than the progressive picture it stands for, and how far
// it may differ from it (per colour sample, 0…255). Two fields woven comb six times the margin and more,
// and the field that comes second, kept in place of the first, differs three times the bound and more.
constexpr double combingMargin = 0.5;
constexpr double differenceBound = 4.0;

// A test picture panning sideways, as a camera pans, at 50 pictures a second for 1 s, through the
// filters `filters` after the pan.
Arguments panning(const std::string& filters) {
    return joined(videoInput("testsrc2", 320, 240, 2 * rate, 1), Arguments{"-vf", "scroll=horizontal=0.01," + filters});
}

// Coded without loss, so that the pictures differ by what deinterlacing does alone.
Arguments h264() { return joined(h264Options(10), Arguments{"-qp", "0"}); }
Arguments interlacedH264() { return joined(h264(), Arguments{"-flags", "+ildct+ilme"}); }
Arguments vp9() { return {"-c:v", "libvpx-vp9", "-lossless", "1", "-deadline", "realtime", "-cpu-used", "8", "-g", "10"}; }

class DeinterlacerTest : public MediaFixtureSuite {
protected:
    // The pan at 25 pictures a second, each of two pictures' fields woven, `order` ("tff" or "bff") saying
    // which field comes first; the pictures are marked so for the encoder.
    static std::string interlaced(const std::string& name, const std::string& order, const Arguments& codec) {
        const std::string fields = "interlace=scan=" + order + ":lowpass=off,setfield=" + order;
        return fixtures->get(name, joined(panning(fields), codec)).string();
    }
    static std::string interlacedClip() { return interlaced("tff.mp4", "tff", interlacedH264()); }
    // The same pan, progressive at 25 pictures a second: the pictures whose fields come first in the
    // interlaced clips, which is what deinterlacing them should give.
    static std::string progressiveClip() {
        return fixtures->get("progressive.mp4", joined(panning("framestep=2"), h264())).string();
    }
    static void expectLike(const VideoFrame& got, const VideoFrame& progressive, const std::string& what) {
        EXPECT_LE(combing(got), combing(progressive) + combingMargin) << what << ": the fields comb";
        EXPECT_LT(meanDifference(got, progressive), differenceBound) << what << ": not the picture of the first field";
    }
    // Pictures the decoder gives out deinterlaced, over the whole of a clip.
    static int deinterlacedPictures(const std::string& path) {
        auto decoder = StreamDecoder::open(path, 0, TrackType::video, nullptr);
        EXPECT_TRUE(decoder) << path;
        if (!decoder) return -1;
        FramePtr frame = makeFrame();
        double time = 0;
        int pictures = 0;
        while (auto got = (*decoder)->nextFrame(*frame, time)) {
            if (!*got) break;
            ++pictures;
            EXPECT_EQ(frame->interlaced_frame, 0) << path << " at " << time;
        }
        EXPECT_EQ(pictures, rate) << path;
        return (*decoder)->picturesDeinterlaced();
    }
};

// Fields marked by the codec in each picture (H.264 coded interlaced), or only by the stream's field
// order (VP9, which codes no fields, in Matroska marked interlaced), either field first: every picture
// comes out as the progressive picture of its first field, at its time, the last one included.
TEST_F(DeinterlacerTest, InterlacedPicturesComeOutAsTheProgressivePicturesOfTheirFirstFields) {
    const auto progressive = everyPicture(progressiveClip(), rate);
    ASSERT_EQ(progressive.size(), static_cast<std::size_t>(rate));
    struct Case {
        std::string name, order;
        Arguments codec;
    };
    for (const Case& c : {Case{"tff.mp4", "tff", interlacedH264()}, Case{"bff.mp4", "bff", interlacedH264()},
                          Case{"tff.mkv", "tff", vp9()}, Case{"bff.mkv", "bff", vp9()}}) {
        SCOPED_TRACE(c.name);
        const auto pictures = everyPicture(interlaced(c.name, c.order, c.codec), rate);
        ASSERT_EQ(pictures.size(), progressive.size());
        for (const auto& [number, picture] : pictures) {
            ASSERT_TRUE(progressive.count(number)) << "a picture at " << picture.time;
            expectLike(picture, progressive.at(number), "picture " + std::to_string(number));
        }
    }
}

// Pictures asked for out of order (seeks back and forward, the last picture) are deinterlaced as ever and
// are the pictures of their times.
TEST_F(DeinterlacerTest, PicturesAfterSeeksAndTheLastPictureAreDeinterlaced) {
    const auto progressive = everyPicture(progressiveClip(), rate);
    ASSERT_EQ(progressive.size(), static_cast<std::size_t>(rate));
    auto info = probeMediaFile(interlacedClip());
    ASSERT_TRUE(info);
    auto file = std::make_shared<MediaFileInfo>(*info);
    const CompositionSource source{file, file->tracks.at(0)};
    TrackFrameReader reader(VideoOutput{});
    for (const int number : {13, 5, 24, 0, 11, 12, 20}) {
        SCOPED_TRACE(number);
        auto picture = reader.frameAt(source, (number + 0.5) / rate);
        ASSERT_TRUE(picture) << picture.error().message;
        EXPECT_NEAR(picture->time, static_cast<double>(number) / rate, 1e-6);
        expectLike(*picture, progressive.at(number), "picture " + std::to_string(number));
    }
    EXPECT_GT(reader.seeks(), 1);
}

// A progressive stream never meets the deinterlacer; every picture of an interlaced one goes through it.
TEST_F(DeinterlacerTest, OnlyInterlacedPicturesAreDeinterlaced) {
    EXPECT_EQ(deinterlacedPictures(progressiveClip()), 0);
    EXPECT_EQ(deinterlacedPictures(interlacedClip()), rate);
}

}  // namespace
}  // namespace lumivane::av
