#include "platform/av/PictureScaler.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstdint>
#include <random>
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

// What one swscale context makes of the whole picture in a single packed BGRA pass, clamped to alpha:
// the picture the scaler's bands, chunks and planar rows must add up to, byte for byte.
Picture wholePicturePass(const Picture& in, int width, int height) {
    Picture out(width, height);
    SwsContextPtr context(sws_alloc_context());
    SwsContext* c = context.get();
    av_opt_set_int(c, "srcw", in.width, 0);
    av_opt_set_int(c, "srch", in.height, 0);
    av_opt_set_int(c, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(c, "dstw", width, 0);
    av_opt_set_int(c, "dsth", height, 0);
    av_opt_set_int(c, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(c, "sws_flags", SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, 0);
    EXPECT_GE(sws_init_context(c, nullptr, nullptr), 0);
    const std::uint8_t* source[4] = {in.bytes.data()};
    const int sourceStride[4] = {in.stride};
    std::uint8_t* target[4] = {out.bytes.data()};
    const int targetStride[4] = {out.stride};
    sws_scale(c, source, sourceStride, 0, in.height, target, targetStride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = out.at(x, y);
            for (int k = 0; k < 3; ++k) p[k] = std::min(p[k], p[3]);
        }
    return out;
}

// Noise with every alpha, premultiplied: the filter overshoots everywhere, and any row made twice, left
// out, shifted or woven from the wrong plane shows.
TEST(PictureScaler, BandsAndPlanarRowsGiveTheWholePicturePassBytes) {
    struct Case { int inW, inH, outW, outH; };
    // Tall enough for bands and planar chunks; odd sizes; 4 rows high (straight to BGRA); 2 × 2.
    for (const Case& size : {Case{300, 170, 1001, 555}, Case{97, 61, 130, 1200}, Case{7, 4, 30, 20}, Case{2, 2, 5, 300}}) {
        Picture in(size.inW, size.inH);
        std::mt19937 noise(static_cast<unsigned>(size.inW * 1000 + size.inH));
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x) {
                const auto a = static_cast<std::uint8_t>(noise());
                auto under = [&] { return static_cast<std::uint8_t>(noise() % (a + 1u)); };
                in.set(x, y, under(), under(), under(), a);
            }
        const Picture expected = wholePicturePass(in, size.outW, size.outH);
        Picture out(size.outW, size.outH);
        PictureScaler scaler(size.inW, size.inH, size.outW, size.outH);
        ASSERT_TRUE(scaler.valid());
        ASSERT_TRUE(scaler.scale(in.bytes.data(), in.stride, out.bytes.data(), out.stride));
        for (int y = 0; y < size.outH; ++y)
            ASSERT_TRUE(std::equal(out.at(0, y), out.at(0, y) + size.outW * 4, expected.bytes.data() + std::size_t(y) * expected.stride))
                << size.inW << "x" << size.inH << " > " << size.outW << "x" << size.outH << ": row " << y;
    }
}

TEST(PictureScaler, RefusesSizesItCannotScale) {
    PictureScaler none(0, 90, 1280, 720);
    EXPECT_FALSE(none.valid());
    std::uint8_t byte = 0;
    EXPECT_FALSE(none.scale(&byte, 4, &byte, 4));
}

}  // namespace
}  // namespace lumivane::av
