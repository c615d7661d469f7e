#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/av/FramePool.h"
#include "platform/av/PictureBudget.h"

namespace lumivane::av {
namespace {

// How many of the pictures' buffers the pool still holds once no one else does.
int keptAfterUse(FramePool& pool, int width, int height, int count) {
    std::vector<std::weak_ptr<std::vector<std::uint8_t>>> buffers;
    {
        std::vector<VideoFrame> inUse;
        for (int i = 0; i < count; ++i) inUse.push_back(pool.frame(width, height));
        for (const VideoFrame& frame : inUse) buffers.push_back(frame.pixels);
    }
    int kept = 0;
    for (const auto& buffer : buffers) kept += buffer.expired() ? 0 : 1;
    return kept;
}

TEST(FramePool, KeepsFewLargePicturesWithinTheBudget) {
    FramePool pool(12);
    // HD pictures: the pool's own number.
    EXPECT_EQ(keptAfterUse(pool, 1920, 1080, 14), 12);
    // 4096 × 4096 BGRA is 64 MB a picture: four fit the budget, and the HD ones make room.
    EXPECT_EQ(picturesWithinBudget(bgraBytes(4096, 4096), 12), 4);
    EXPECT_EQ(keptAfterUse(pool, 4096, 4096, 5), 4);
    // Reused, not made again, while the pool holds them.
    const VideoFrame first = pool.frame(4096, 4096);
    const VideoFrame second = pool.frame(4096, 4096);
    EXPECT_NE(first.pixels, second.pixels);
    EXPECT_EQ(first.pixels.use_count(), 2);
}

TEST(PictureBudget, CountsAtLeastOneAndAtMostTheMost) {
    EXPECT_EQ(picturesWithinBudget(0, 6), 6);
    EXPECT_EQ(picturesWithinBudget(bgraBytes(8192, 8192), 6), 1);
    EXPECT_EQ(picturesWithinBudget(bgraBytes(1920, 1080), 6), 6);
    EXPECT_EQ(picturesWithinBudget(yuv420Bytes(8192, 8192), 64, encoderBudgetBytes), 10);
    EXPECT_EQ(picturesWithinBudget(yuv420Bytes(3840, 2160), 64, encoderBudgetBytes), 64);
    EXPECT_EQ(yuv420Bytes(-1, 10), 0u);
}

}  // namespace
}  // namespace lumivane::av
