/*
 * Checks that decoded pictures can be handed on as planes instead of BGRA pixels without changing
 * the result. Generated clips are wrapped as sources and read by a TrackFrameReader, which keeps
 * planes only for suitable pictures above a size limit, and withPixels converts those later. The
 * first test compares that late conversion with a reader that converts at once. The second encodes
 * both forms with MediaWriter, reads the files back and compares them with each other and with the
 * source clip.
 */
#include "platform/av/DecodedPlanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/av/ForwardVideoReader.h"
#include "platform/av/MediaFile.h"
#include "platform/av/MediaWriter.h"
#include "platform/av/TrackFrameReader.h"
#include "support/FrameDifference.h"
#include "support/MediaFixtures.h"

namespace lumivane::av {
namespace {

using namespace testsupport;

// The clips last 1 s and so hold 30 pictures, of which the encoding test writes the first 15.
constexpr int width = 320, height = 180, rate = 30, pictures = 15;

class DecodedPlanesTest : public MediaFixtureSuite {
protected:
    // Moving pictures tagged BT.709 (limited range), and the same untagged: below 720 lines those are
    // read as BT.601, so they need more than a change of layout.
    static std::string tagged() {
        return fixtures
            ->get("bt709.mp4", joined(videoInput("testsrc2", width, height, rate, 1), h264Options(rate),
                                      Arguments{"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                                                "bt709", "-color_range", "tv"}))
            .string();
    }
    static std::string untagged() {
        // Apart from the colour tags this clip is made with the same arguments as the tagged one,
        // so a different outcome comes from the tags.
        return fixtures->get("untagged.mp4", joined(videoInput("testsrc2", width, height, rate, 1), h264Options(rate)))
            .string();
    }
    static CompositionSource source(const std::string& path) {
        // A gtest ASSERT cannot be used in a function that returns a value, so a failed probe is
        // recorded as a failure and an empty source is returned.
        auto info = probeMediaFile(path);
        EXPECT_TRUE(info);
        auto file = std::make_shared<MediaFileInfo>(info ? *info : MediaFileInfo{});
        return {file, file->tracks.empty() ? TrackInfo{} : file->tracks.at(0)};
    }
};

using testsupport::meanDifference;

// Plain BT.709 4:2:0 pictures past the limit come as planes and convert to exactly the pixels a reader
// gives; others, and pictures within the limit, come as pixels.
TEST_F(DecodedPlanesTest, OnlyPlainBt709PicturesComeAsPlanesAndConvertToTheReadersPixels) {
    struct Case {
        std::string name;
        std::string path;
        // The number of pixels a picture must exceed to come as planes. A picture here has 320 ×
        // 180 = 57600, so a limit of 1 lets it through, while a limit of exactly 57600 does not.
        std::int64_t planesPast;
        bool planes;
    };
    const Case cases[] = {
        {"tagged BT.709", tagged(), 1, true},
        {"within the limit", tagged(), std::int64_t{width} * height, false},
        {"untagged SD", untagged(), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompositionSource media = source(c.path);
        TrackFrameReader handingOn(VideoOutput{}, 0, c.planesPast), converting(VideoOutput{});
        for (const double time : {0.0, 0.5, 0.9}) {
            SCOPED_TRACE(time);
            auto handed = handingOn.frameAt(media, time);
            auto expected = converting.frameAt(media, time);
            ASSERT_TRUE(handed && expected);
            EXPECT_EQ(handed->planes != nullptr, c.planes);
            EXPECT_EQ(handed->pixels == nullptr, c.planes);
            EXPECT_NEAR(handed->time, expected->time, 1e-9);
            EXPECT_TRUE(handed->opaque);
            // This also runs on frames that already came as pixels, which must pass through
            // unchanged.
            auto converted = withPixels(*handed);
            ASSERT_TRUE(converted) << converted.error().message;
            // The difference must be exactly zero: converting later has to give the same pixels as
            // converting in the reader.
            EXPECT_EQ(meanDifference(*converted, *expected), 0.0);
        }
    }
    // A frame with neither planes nor pixels has nothing to convert, so the call must report
    // failure.
    EXPECT_FALSE(withPixels(VideoFrame{}));
}

// An encoder given the planes writes what it writes from their BGRA pixels within a level, and no further
// from the source.
TEST_F(DecodedPlanesTest, PlanesEncodeLikeTheirPixels) {
    const CompositionSource media = source(tagged());
    TempFolder out;
    // Takes the writer through its whole sequence, from adding the input and starting to finishing
    // the video and then the file, so the returned path names a file ready to be read back.
    auto write = [&](const std::string& name, bool asPlanes) {
        const auto path = out / name;
        auto writer = MediaWriter::open(path, MediaWriter::Container::mp4);
        EXPECT_TRUE(writer);
        VideoEncoding encoding;
        encoding.width = width;
        encoding.height = height;
        encoding.frameDuration = MediaTime{1, rate};
        encoding.bitRate = 8'000'000;
        EXPECT_TRUE((*writer)->addVideoInput(encoding));
        EXPECT_TRUE((*writer)->start());
        // The limit of 1 gives planes for both files. They therefore start from the same decoded
        // pictures and differ only in whether withPixels runs before the encoder's own conversion.
        TrackFrameReader reader(VideoOutput{}, 0, 1);
        for (int n = 0; n < pictures; ++n) {
            auto frame = reader.frameAt(media, static_cast<double>(n) / rate);
            EXPECT_TRUE(frame && frame->planes);
            auto picture = (*writer)->convertVideo(asPlanes ? *frame : *withPixels(*frame));
            EXPECT_TRUE(picture);
            EXPECT_TRUE((*writer)->appendVideo(*picture, n));
        }
        EXPECT_TRUE((*writer)->finishVideo());
        EXPECT_TRUE((*writer)->finish());
        return path.string();
    };
    auto read = [](const std::string& path) {
        std::vector<VideoFrame> frames;
        auto reader = ForwardVideoReader::open(path, 0, VideoOutput{});
        EXPECT_TRUE(reader);
        while (reader) {
            auto time = (*reader)->next();
            // An error ends the loop just as the end of the file does, so a file that breaks off
            // early shows up as a wrong picture count below.
            if (!time || !*time) break;
            frames.emplace_back();
            EXPECT_TRUE((*reader)->picture(frames.back()));
        }
        return frames;
    };
    const auto source = read(tagged());
    const auto fromPlanes = read(write("planes.mp4", true));
    const auto fromPixels = read(write("pixels.mp4", false));
    // The counts are asserted first because the loop below indexes both lists up to the same
    // number.
    ASSERT_EQ(fromPlanes.size(), static_cast<std::size_t>(pictures));
    ASSERT_EQ(fromPixels.size(), static_cast<std::size_t>(pictures));
    for (int n = 0; n < pictures; ++n) {
        SCOPED_TRACE(n);
        EXPECT_LE(meanDifference(fromPlanes[n], fromPixels[n]), 1.0);
        // Encoding loses detail either way, so the pixel route sets the allowance: if its picture
        // is 1.20 from the source, the one from planes may be at most 1.25 away.
        EXPECT_LE(meanDifference(fromPlanes[n], source[n]), meanDifference(fromPixels[n], source[n]) + 0.05);
    }
}

}  // namespace
}  // namespace lumivane::av
