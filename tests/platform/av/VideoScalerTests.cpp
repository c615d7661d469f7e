#include "platform/av/VideoScaler.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace lumivane::av {
namespace {

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// A mid-grey limited-range 4:2:0 picture.
std::unique_ptr<AVFrame, FrameDeleter> greyPicture(int width, int height) {
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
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

}  // namespace
}  // namespace lumivane::av
