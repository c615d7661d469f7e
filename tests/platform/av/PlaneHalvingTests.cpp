#include "platform/av/PlaneHalving.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/av/AvHandles.h"
#include "platform/av/VideoScaler.h"
#include "platform/color/KernelChoice.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace lumivane::av {
namespace {

int planeSide(int side, int shift) { return (side + (1 << shift) - 1) >> shift; }

// A picture of the format filled with pseudo-random samples (the same for the same seed).
FramePtr noisePicture(AVPixelFormat format, int width, int height, unsigned seed = 7) {
    FramePtr frame = makeFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_range = AVCOL_RANGE_MPEG;
    frame->sample_aspect_ratio = {4, 3};
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    for (int plane = 0; plane < d->nb_components; ++plane) {
        const int sx = plane == 0 ? 0 : d->log2_chroma_w, sy = plane == 0 ? 0 : d->log2_chroma_h;
        for (int y = 0; y < planeSide(height, sy); ++y)
            for (int x = 0; x < planeSide(width, sx); ++x) {
                seed = seed * 1664525u + 1013904223u;
                frame->data[plane][y * frame->linesize[plane] + x] = static_cast<std::uint8_t>(seed >> 24);
            }
    }
    return frame;
}

std::uint8_t at(const AVFrame& f, int plane, int x, int y) { return f.data[plane][y * f.linesize[plane] + x]; }

// Every sample of every plane is the rounded mean of its 2 × 2 block of the source plane, the last row
// or column standing in for the one past an odd edge; the halved picture keeps the frame's properties.
// In the portable form and the vector one (rows of 32 halved samples and more).
TEST(PlaneHalvingTest, EverySampleIsTheMeanOfItsBlock) {
    struct Case {
        AVPixelFormat format;
        int width, height;
        bool portable;
    };
    std::vector<Case> cases;
    for (const bool portable : {false, true})
        for (const auto& [format, width, height] :
             {std::tuple{AV_PIX_FMT_YUV420P, 16, 8}, std::tuple{AV_PIX_FMT_YUV420P, 7, 5}, std::tuple{AV_PIX_FMT_YUVJ420P, 66, 34},
              std::tuple{AV_PIX_FMT_YUV422P, 9, 6}, std::tuple{AV_PIX_FMT_YUVJ444P, 5, 3}, std::tuple{AV_PIX_FMT_YUV420P, 2, 2},
              std::tuple{AV_PIX_FMT_YUV420P, 3, 2}, std::tuple{AV_PIX_FMT_YUV420P, 259, 9}})
            cases.push_back({format, width, height, portable});
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(c.format) << " " << c.width << "x" << c.height
                                        << (c.portable ? " (portable)" : ""));
        KernelChoice::usePortable(c.portable);
        const FramePtr frame = noisePicture(c.format, c.width, c.height);
        ASSERT_TRUE(frame);
        FramePtr halved = makeFrame();
        ASSERT_TRUE(halvePicture(*frame, *halved));
        EXPECT_EQ(halved->format, c.format);
        EXPECT_EQ(halved->width, (c.width + 1) / 2);
        EXPECT_EQ(halved->height, (c.height + 1) / 2);
        EXPECT_EQ(halved->colorspace, AVCOL_SPC_BT709);
        EXPECT_EQ(halved->sample_aspect_ratio.num, 4);
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(c.format);
        for (int plane = 0; plane < 3; ++plane) {
            const int sx = plane == 0 ? 0 : d->log2_chroma_w, sy = plane == 0 ? 0 : d->log2_chroma_h;
            const int fromColumns = planeSide(c.width, sx), fromRows = planeSide(c.height, sy);
            for (int y = 0; y < planeSide(halved->height, sy); ++y)
                for (int x = 0; x < planeSide(halved->width, sx); ++x) {
                    const int x1 = std::min(2 * x + 1, fromColumns - 1), y1 = std::min(2 * y + 1, fromRows - 1);
                    const int sum = at(*frame, plane, 2 * x, 2 * y) + at(*frame, plane, x1, 2 * y) +
                                    at(*frame, plane, 2 * x, y1) + at(*frame, plane, x1, y1);
                    ASSERT_EQ(at(*halved, plane, x, y), (sum + 2) / 4) << "plane " << plane << " at " << x << "," << y;
                }
        }
    }
    KernelChoice::usePortable(false);
}

TEST(PlaneHalvingTest, ARoundedMeanOfKnownSamples) {
    FramePtr frame = noisePicture(AV_PIX_FMT_YUV444P, 3, 3);
    ASSERT_TRUE(frame);
    const std::uint8_t luma[3][3] = {{0, 1, 200}, {2, 2, 100}, {255, 254, 7}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) frame->data[0][y * frame->linesize[0] + x] = luma[y][x];
    FramePtr halved = makeFrame();
    ASSERT_TRUE(halvePicture(*frame, *halved));
    EXPECT_EQ(at(*halved, 0, 0, 0), 1);    // (0 + 1 + 2 + 2 + 2) / 4
    EXPECT_EQ(at(*halved, 0, 1, 0), 150);  // the odd column: (200 + 200 + 100 + 100) / 4
    EXPECT_EQ(at(*halved, 0, 0, 1), 255);  // the odd row: (255 + 254) × 2 / 4, rounded
    EXPECT_EQ(at(*halved, 0, 1, 1), 7);
}

TEST(PlaneHalvingTest, OtherFormatsAndTinyPicturesAreLeftAlone) {
    for (const auto& [format, width, height] : {std::tuple{AV_PIX_FMT_NV12, 8, 8}, std::tuple{AV_PIX_FMT_YUV420P10LE, 8, 8},
                                               std::tuple{AV_PIX_FMT_YUVA420P, 8, 8}, std::tuple{AV_PIX_FMT_RGB24, 8, 8},
                                               std::tuple{AV_PIX_FMT_YUV420P, 1, 8}, std::tuple{AV_PIX_FMT_YUV420P, 8, 1}}) {
        SCOPED_TRACE(testing::Message() << av_get_pix_fmt_name(format) << " " << width << "x" << height);
        FramePtr frame = makeFrame();
        frame->format = format;
        frame->width = width;
        frame->height = height;
        ASSERT_GE(av_frame_get_buffer(frame.get(), 0), 0);
        FramePtr halved = makeFrame();
        EXPECT_FALSE(halvePicture(*frame, *halved));
        EXPECT_EQ(halved->buf[0], nullptr);
    }
}

// BGRA rows of a picture converted without scaling, as a reference.
std::vector<std::uint8_t> converted(const AVFrame& frame) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(frame.width) * frame.height * 4);
    VideoScaler scaler;
    EXPECT_TRUE(scaler.convert(frame, frame.width, frame.height, pixels.data(), frame.width * 4));
    return pixels;
}

// A scaler with fast scaling halves a picture as often as that leaves it at least the wanted size and
// converts the rest: 1920 × 1080 to 960 × 540 is the halved picture converted, 3840 × 2160 to 960 × 540
// the picture halved twice; without fast scaling nothing is halved. An untagged picture keeps the matrix
// of its own size (BT.709 from 720 lines), not the one of its halves' size.
TEST(PlaneHalvingTest, FastScalingHalvesBeforeItConverts) {
    const FramePtr full = noisePicture(AV_PIX_FMT_YUV420P, 1920, 1080), huge = noisePicture(AV_PIX_FMT_YUV420P, 3840, 2160);
    ASSERT_TRUE(full && huge);
    full->colorspace = AVCOL_SPC_UNSPECIFIED;
    FramePtr once = makeFrame(), hugeOnce = makeFrame(), hugeTwice = makeFrame();
    ASSERT_TRUE(halvePicture(*full, *once) && halvePicture(*huge, *hugeOnce) && halvePicture(*hugeOnce, *hugeTwice));
    once->colorspace = AVCOL_SPC_BT709;
    const auto fast = [](const AVFrame& frame, bool on) {
        std::vector<std::uint8_t> pixels(960 * 540 * 4);
        VideoScaler scaler;
        scaler.setFastScaling(on);
        EXPECT_TRUE(scaler.convert(frame, 960, 540, pixels.data(), 960 * 4));
        return pixels;
    };
    EXPECT_TRUE(fast(*full, true) == converted(*once));
    EXPECT_TRUE(fast(*huge, true) == converted(*hugeTwice));
    EXPECT_FALSE(fast(*full, false) == converted(*once));
}

}  // namespace
}  // namespace lumivane::av
