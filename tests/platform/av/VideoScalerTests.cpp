#include "platform/av/VideoScaler.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace lumivane::av {
namespace {

// A mid-grey limited-range 4:2:0 picture.
FramePtr greyPicture(int width, int height) {
    FramePtr frame = makeFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? height : (height + 1) / 2;
        for (int y = 0; y < rows; ++y)
            std::fill_n(frame->data[plane] + static_cast<std::ptrdiff_t>(y) * frame->linesize[plane],
                        frame->linesize[plane], plane == 0 ? 126 : 128);
    }
    return frame;
}

// The size readers deliver a picture at: the exact size only when both sides are given, else the
// natural size (stretched by the sample aspect ratio) fitted within the limits without growing.
TEST(VideoScalerTest, OutputSizeTakesTheExactSizeOrFitsTheNaturalOne) {
    struct Case {
        int width, height;
        AVRational sampleAspect;
        int outWidth, outHeight, maxWidth, maxHeight;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {1920, 1080, {1, 1}, 0, 0, 0, 0, 1920, 1080},        // no limits
        {1920, 1080, {0, 1}, 0, 0, 960, 960, 960, 540},      // unknown aspect: square pixels
        {1920, 1080, {1, 1}, 300, 200, 100, 100, 300, 200},  // the exact size wins over the limits
        {1920, 1080, {1, 1}, 300, 0, 960, 0, 960, 540},      // one side alone is no exact size
        {1920, 1080, {1, 1}, 0, 200, 0, 540, 960, 540},
        {720, 576, {16, 15}, 0, 0, 0, 0, 768, 576},          // anamorphic
        {720, 576, {16, 15}, 0, 0, 0, 288, 384, 288},
        {320, 240, {1, 1}, 0, 0, 1920, 1080, 320, 240},      // never grows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " out " << c.outWidth << "x" << c.outHeight
                                        << " max " << c.maxWidth << "x" << c.maxHeight);
        FramePtr frame = makeFrame();
        ASSERT_TRUE(frame);
        frame->width = c.width;
        frame->height = c.height;
        frame->sample_aspect_ratio = c.sampleAspect;
        VideoOutput out;
        out.width = c.outWidth;
        out.height = c.outHeight;
        out.maxWidth = c.maxWidth;
        out.maxHeight = c.maxHeight;
        const PixelSize size = VideoScaler::outputSize(*frame, out);
        EXPECT_EQ(size.width, c.expectedWidth);
        EXPECT_EQ(size.height, c.expectedHeight);
    }
}

// Narrow pictures whose rows are not a multiple of the scaler's blocks, converted into a buffer that holds
// exactly their rows: every pixel is written and nothing past the buffer is touched.
TEST(VideoScalerTest, WritesNothingPastTightlyPackedRows) {
    constexpr std::size_t guard = 4096;
    constexpr std::uint8_t mark = 0xAB;
    for (const auto [width, height, outWidth, outHeight] :
         {std::array{90, 160, 90, 160}, std::array{90, 160, 45, 80}, std::array{34, 18, 34, 18},
          std::array{640, 360, 170, 96}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height << " to " << outWidth << "x" << outHeight);
        const auto frame = greyPicture(width, height);
        ASSERT_TRUE(frame);
        const int bytesPerLine = outWidth * 4;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bytesPerLine) * outHeight + guard, mark);
        VideoScaler scaler;
        ASSERT_TRUE(scaler.convert(*frame, outWidth, outHeight, pixels.data() + 4, bytesPerLine));
        // The buffer starts 4 bytes in, so its rows are never 64-byte aligned.
        const auto end = pixels.begin() + 4 + static_cast<std::ptrdiff_t>(bytesPerLine) * outHeight;
        EXPECT_TRUE(std::all_of(end, pixels.end(), [](std::uint8_t b) { return b == mark; }));
        for (int y : {0, outHeight - 1})
            for (int x : {0, outWidth - 1}) {
                const std::uint8_t* p = pixels.data() + 4 + static_cast<std::size_t>(y) * bytesPerLine + x * 4;
                EXPECT_NEAR(p[0], 128, 4);
                EXPECT_NEAR(p[1], 128, 4);
                EXPECT_NEAR(p[2], 128, 4);
                EXPECT_EQ(p[3], 255);
            }
    }
}

// A limited-range 4:2:0 picture with detail everywhere: diagonal ramps in luma and both chroma planes.
FramePtr patternPicture(int width, int height) {
    auto frame = greyPicture(width, height);
    if (!frame) return nullptr;
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? height : (height + 1) / 2;
        const int columns = plane == 0 ? width : (width + 1) / 2;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                frame->data[plane][static_cast<std::ptrdiff_t>(y) * frame->linesize[plane] + x] =
                    static_cast<std::uint8_t>(16 + (x * (plane + 3) + y * (5 - plane) + (x * y >> 9)) % 220);
    }
    return frame;
}

// Large pictures are converted in bands on several threads, straight into the caller's rows when they
// are whole cache lines starting 16 bytes past one (as a large heap block does). The result matches a
// single-threaded conversion of the whole picture byte for byte, and nothing past the rows is touched.
// So does a scaler told not to work in bands (as a reader of stills is).
TEST(VideoScalerTest, SlicedConversionMatchesTheWholePicture) {
    constexpr std::size_t guard = 4096;
    constexpr std::uint8_t mark = 0xAB;
    const auto frame = patternPicture(2048, 1152);
    ASSERT_TRUE(frame);
    for (const auto [outWidth, outHeight] : {std::array{2048, 1152}, std::array{1024, 576}, std::array{1280, 720}}) {
        SCOPED_TRACE(testing::Message() << outWidth << "x" << outHeight);
        const bool scaling = outWidth != frame->width;
        const int bytesPerLine = outWidth * 4;  // a multiple of 64
        const std::size_t bytes = static_cast<std::size_t>(bytesPerLine) * outHeight;

        std::vector<std::uint8_t> expected(bytes + 64);
        std::uint8_t* reference = expected.data() + (64 - reinterpret_cast<std::uintptr_t>(expected.data()) % 64) % 64;
        SwsContext* whole = sws_getContext(frame->width, frame->height, AV_PIX_FMT_YUV420P, outWidth, outHeight,
                                           AV_PIX_FMT_BGRA, scaling ? SWS_BICUBIC : SWS_BILINEAR, nullptr, nullptr,
                                           nullptr);
        ASSERT_NE(whole, nullptr);
        sws_setColorspaceDetails(whole, sws_getCoefficients(SWS_CS_ITU709), 0, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                 0, 1 << 16, 1 << 16);
        std::uint8_t* planes[4] = {reference, nullptr, nullptr, nullptr};
        const int strides[4] = {bytesPerLine, 0, 0, 0};
        ASSERT_EQ(sws_scale(whole, frame->data, frame->linesize, 0, frame->height, planes, strides), outHeight);
        sws_freeContext(whole);

        for (const bool banded : {true, false}) {
            SCOPED_TRACE(banded ? "in bands" : "whole");
            std::vector<std::uint8_t> buffer(bytes + 128 + guard, mark);
            std::uint8_t* pixels = buffer.data() + (64 - reinterpret_cast<std::uintptr_t>(buffer.data()) % 64) % 64 + 16;
            VideoScaler scaler;
            scaler.setBanded(banded);
            ASSERT_TRUE(scaler.convert(*frame, outWidth, outHeight, pixels, bytesPerLine));
            EXPECT_TRUE(std::equal(pixels, pixels + bytes, reference));
            EXPECT_TRUE(
                std::all_of(pixels + bytes, buffer.data() + buffer.size(), [](std::uint8_t b) { return b == mark; }));
        }
    }
}

}  // namespace
}  // namespace lumivane::av
