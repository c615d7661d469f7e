/*
 * Checks the sizes the upscaler accepts, the keys its caches hold and how long its results stay
 * valid. Both tests work on the one shared Upscaler, so each clears the caches first; otherwise
 * entries left by earlier calls would show up in the key lists and counts.
 */
#include <gtest/gtest.h>

#include "CompositorTestSupport.h"
#include "render/Upscaler.h"

namespace lumivane {
namespace {

using namespace testsupport;

TEST(Upscaler, KeysAndLimits) {
    Upscaler& upscaler = Upscaler::shared();
    upscaler.clearCaches();
    const auto picture = solidPicture(40, 30, {10, 200, 30, 255});
    auto up = upscaler.upscale(picture, ImageOrientation::up, 2, 80, 60);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->width, 80);
    EXPECT_EQ(up->height, 60);
    EXPECT_EQ(pixelAt(*up, 40, 30), (std::array<int, 4>{10, 200, 30, 255}));
    // A scaler is keyed by its input and output sizes. Texture keys start with the third argument
    // of upscale, here 2, and hold one size each.
    EXPECT_EQ(upscaler.scalerKeys(), std::vector<std::string>{"40x30>80x60"});
    EXPECT_EQ(upscaler.textureKeys(), (std::vector<std::string>{"2-in-40x30", "2-out-80x60"}));

    // A turned picture is upscaled upright.
    EXPECT_EQ(upscaler.upscale(picture, ImageOrientation::right, 0, 60, 80)->width, 60);

    EXPECT_FALSE(upscaler.upscale(picture, ImageOrientation::up, 0, 40, 60)) << "not wider";
    EXPECT_FALSE(upscaler.upscale(picture, ImageOrientation::up, 0, 30, 20)) << "smaller";
    EXPECT_FALSE(upscaler.upscale(picture, ImageOrientation::up, 0, 16385, 60)) << "too wide";
    EXPECT_FALSE(upscaler.upscale(solidPicture(40, 1, {0, 0, 0, 255}), ImageOrientation::up, 0, 80, 60)) << "1 high";
}

TEST(Upscaler, HeldResultsSurviveTheNextUpscaleAndFullCachesEmpty) {
    Upscaler& upscaler = Upscaler::shared();
    upscaler.clearCaches();
    auto first = upscaler.upscale(solidPicture(4, 4, {255, 0, 0, 255}), ImageOrientation::up, 0, 8, 8);
    auto second = upscaler.upscale(solidPicture(4, 4, {0, 0, 255, 255}), ImageOrientation::up, 0, 8, 8);
    ASSERT_TRUE(first && second);
    // Both calls use the same sizes and the same third argument, so a result that shared its
    // pixels with the next one would have turned blue here.
    EXPECT_EQ(pixelAt(*first, 4, 4)[0], 255) << "still red";
    EXPECT_EQ(pixelAt(*second, 4, 4)[2], 255);

    upscaler.clearCaches();
    const auto picture = solidPicture(3, 3, {0, 0, 0, 255});
    // Sizes 4 to 20 give 17 different outputs of one 3x3 picture, hence 17 scalers; 40x40 is the
    // 18th and finds the cache full.
    for (int size = 4; size < 4 + 17; ++size) ASSERT_TRUE(upscaler.upscale(picture, ImageOrientation::up, 0, size, size));
    EXPECT_EQ(upscaler.scalerKeys().size(), 17u);
    upscaler.upscale(picture, ImageOrientation::up, 0, 40, 40);
    EXPECT_EQ(upscaler.scalerKeys().size(), 1u) << "a full scaler cache is emptied first";
    EXPECT_LE(upscaler.textureKeys().size(), 25u);
    upscaler.clearCaches();
    EXPECT_TRUE(upscaler.scalerKeys().empty());
    EXPECT_TRUE(upscaler.textureKeys().empty());
}

}  // namespace
}  // namespace lumivane
