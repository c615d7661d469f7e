#include "platform/av/PictureScaler.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace lumivane::av {
namespace {

// A BGRA premultiplied picture: rows top first, `stride` bytes a row.
struct Picture {
    int width, height, stride;
    std::vector<std::uint8_t> bytes;
    Picture(int w, int h) : width(w), height(h), stride((w * 4 + 63) / 64 * 64), bytes(std::size_t(stride) * h) {}
    std::uint8_t* at(int x, int y) { return bytes.data() + std::size_t(y) * stride + x * 4; }
    void set(int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
        std::uint8_t* p = at(x, y);
        p[0] = b, p[1] = g, p[2] = r, p[3] = a;
    }
};

// 160 × 90 up to 1280 × 720, the scaler's large-picture case: a white top half over a transparent bottom
// half (the edge where the filter overshoots), and a red column at the left of the top half.
TEST(PictureScaler, KeepsThePictureInPlaceAndPremultiplied) {
    Picture in(160, 90), out(1280, 720);
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 160; ++x) x < 20 ? in.set(x, y, 0, 0, 255, 255) : in.set(x, y, 255, 255, 255, 255);
    PictureScaler scaler(160, 90, 1280, 720);
    ASSERT_TRUE(scaler.valid());
    ASSERT_TRUE(scaler.scale(in.bytes.data(), in.stride, out.bytes.data(), out.stride));

    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const std::uint8_t* p = out.at(x, y);
            ASSERT_LE(p[0], p[3]) << x << "," << y;
            ASSERT_LE(p[1], p[3]) << x << "," << y;
            ASSERT_LE(p[2], p[3]) << x << "," << y;
        }
    // Far from the edges every row keeps its place: white and red above, nothing below.
    for (int y : {10, 200, 330}) {
        EXPECT_EQ(out.at(640, y)[0], 255) << y;
        EXPECT_EQ(out.at(640, y)[3], 255) << y;
        EXPECT_EQ(out.at(60, y)[0], 0) << y;
        EXPECT_EQ(out.at(60, y)[2], 255) << y;
    }
    for (int y : {390, 500, 710}) EXPECT_EQ(out.at(640, y)[3], 0) << y;
}

TEST(PictureScaler, RefusesSizesItCannotScale) {
    PictureScaler none(0, 90, 1280, 720);
    EXPECT_FALSE(none.valid());
    std::uint8_t byte = 0;
    EXPECT_FALSE(none.scale(&byte, 4, &byte, 4));
}

}  // namespace
}  // namespace lumivane::av
