#include "platform/av/BandHalving.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/av/PlaneHalving.h"
#include "platform/av/StreamDecoder.h"
#include "support/MediaFixtures.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace lumivane::av {
namespace {

using namespace testsupport;

class BandHalvingTest : public MediaFixtureSuite {};

// Whether the visible samples of every plane are the same (strides may differ).
bool samePlanes(const AVFrame& a, const AVFrame& b) {
    if (a.format != b.format || a.width != b.width || a.height != b.height) return false;
    const HalvedPlanes planes = halvedPlanes(*av_pix_fmt_desc_get(static_cast<AVPixelFormat>(a.format)), 2 * a.width, 2 * a.height);
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < planes.rows[plane]; ++y)
            if (std::memcmp(a.data[plane] + static_cast<std::ptrdiff_t>(y) * a.linesize[plane],
                            b.data[plane] + static_cast<std::ptrdiff_t>(y) * b.linesize[plane],
                            static_cast<std::size_t>(planes.columns[plane])) != 0)
                return false;
    return true;
}

// What decoding a file on one thread with band halving gave: pictures, those that came halved, and those
// whose halves differ from halvePicture's of the picture given out.
struct Decoded {
    int pictures = 0, halved = 0, differing = 0;
};

// Checks every picture given out (after a seek to `from` when above 0).
Decoded decodeAll(const std::string& path, double from = 0, int threads = 1) {
    Decoded decoded;
    auto opened = StreamDecoder::open(path, 0, TrackType::video, nullptr, threads);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message);
    if (!opened) return decoded;
    StreamDecoder& decoder = **opened;
    decoder.halveInBands();
    if (from > 0) {
        EXPECT_TRUE(decoder.seek(from));
    }
    for (;;) {
        FramePtr frame = makeFrame(), expected = makeFrame();
        double time = 0;
        auto got = decoder.nextFrame(*frame, time);
        if (!got || !*got) break;
        ++decoded.pictures;
        const FramePtr halved = decoder.takeHalved();
        if (!halved) continue;
        ++decoded.halved;
        EXPECT_EQ(halved->colorspace, frame->colorspace);
        if (!halvePicture(*frame, *expected) || !samePlanes(*halved, *expected)) ++decoded.differing;
    }
    EXPECT_EQ(decoder.picturesHalvedInBands(), decoded.halved);
    return decoded;
}

// H.264 pictures come halved from the decoder exactly as halvePicture halves them afterwards: with the
// deblocking filter and B-pictures, in several slices, without the filter, of a size the coded picture
// crops (318 × 238 in 320 × 240). After a seek too. Interlaced pictures (macroblock pairs) come out
// deinterlaced, so never with the halves of their two fields woven.
TEST_F(BandHalvingTest, PicturesComeHalvedAsHalvePictureHalvesThem) {
    const Arguments picture = videoInput("testsrc2", 320, 240, 25, 1.2);
    const Arguments veryfast{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-bf", "3", "-g", "12"};
    struct Case {
        std::string name;
        Arguments arguments;
        bool halved = true;
    };
    const std::vector<Case> cases{
        {"deblocked.mp4", joined(picture, veryfast)},
        {"slices.mp4", joined(picture, veryfast, Arguments{"-x264-params", "slices=3"})},
        {"unfiltered.mp4", joined(picture, h264Options(12))},
        {"cropped.mp4", joined(videoInput("testsrc2", 318, 238, 25, 1.2), veryfast)},
        {"interlaced.mp4", joined(picture, veryfast, Arguments{"-flags", "+ildct+ilme"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& path = fixtures->get(c.name, c.arguments);
        ASSERT_FALSE(path.empty());
        const Decoded all = decodeAll(path.string());
        EXPECT_EQ(all.pictures, 30);
        EXPECT_EQ(all.halved, c.halved ? all.pictures : 0);
        EXPECT_EQ(all.differing, 0);
        const Decoded later = decodeAll(path.string(), 0.6);
        EXPECT_GT(later.pictures, 0);
        EXPECT_EQ(later.halved, c.halved ? later.pictures : 0);
        EXPECT_EQ(later.differing, 0);
    }
}

// Damaged pictures (lost and garbled bytes, which the decoder conceals after the bands it handed over)
// are halved afterwards: whatever comes halved matches the picture given out.
TEST_F(BandHalvingTest, DamagedPicturesAreNotGivenOutHalved) {
    const Arguments veryfast{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "50",
                             "-x264-params", "slices=4"};
    const auto& clean = fixtures->get("clean.mp4", joined(videoInput("testsrc2", 320, 240, 25, 2), veryfast));
    ASSERT_FALSE(clean.empty());
    const auto& damaged = fixtures->get("damaged.mp4", {"-i", clean.string(), "-c", "copy", "-bsf:v", "noise=amount=3000"});
    ASSERT_FALSE(damaged.empty());
    const Decoded all = decodeAll(damaged.string());
    EXPECT_GT(all.pictures, 0);
    EXPECT_LT(all.halved, all.pictures);
    EXPECT_EQ(all.differing, 0);
}

// Other decoders, and H.264 on several threads (which would hand over bands of several pictures at once),
// give their pictures unhalved: they are halved afterwards.
TEST_F(BandHalvingTest, OnlyH264OnOneThreadHalvesInBands) {
    const Arguments picture = videoInput("testsrc2", 320, 240, 25, 0.4);
    const auto& h264 = fixtures->get("plain.mp4", joined(picture, h264Options(5)));
    const auto& mjpeg = fixtures->get("mjpeg.mov", joined(picture, Arguments{"-c:v", "mjpeg"}));
    ASSERT_FALSE(h264.empty() || mjpeg.empty());
    for (const auto& [path, threads, halved] : {std::tuple{h264, 1, 10}, std::tuple{h264, 2, 0}, std::tuple{mjpeg, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << path << " on " << threads);
        const Decoded all = decodeAll(path.string(), 0, threads);
        EXPECT_EQ(all.pictures, 10);
        EXPECT_EQ(all.halved, halved);
    }
}

}  // namespace
}  // namespace lumivane::av
