// Frames written as PNG for "get_frame": decoded, every picture gives back its pixels exactly.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <random>

#include "agents/FramePng.h"

namespace lumivane {
namespace {

QImage picture(int width, int height, bool seeThrough, std::uint32_t seed) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Smooth ramps with noise on them, and every byte value somewhere: the filter's wrap-around.
            const int noise = static_cast<int>(random() % 7);
            const int alpha = seeThrough && (x + y) % 5 == 0 ? 128 : 255;
            const int r = (x * 7 + noise) % 256, g = (y * 13 + x) % 256, b = static_cast<int>(random() % 256);
            image.setPixel(x, y, qRgba(r * alpha / 255, g * alpha / 255, b * alpha / 255, alpha));
        }
    return image;
}

TEST(FramePng, DecodesToTheSamePixels) {
    const struct {
        int width, height;
        bool seeThrough;
    } cases[] = {{640, 360, false}, {1, 1, false}, {2, 2, false}, {101, 51, false}, {360, 640, false}, {64, 48, true}};
    for (const auto& c : cases) {
        const QImage image = picture(c.width, c.height, c.seeThrough, static_cast<std::uint32_t>(c.width * 31 + c.height));
        const QByteArray png = FramePng::encode(image);
        ASSERT_FALSE(png.isEmpty()) << c.width << "×" << c.height;
        const QImage back = QImage::fromData(png, "PNG");
        ASSERT_FALSE(back.isNull()) << c.width << "×" << c.height;
        EXPECT_EQ(back.hasAlphaChannel(), c.seeThrough) << c.width << "×" << c.height;
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32))
            << c.width << "×" << c.height;
    }
    // An opaque frame's PNG is far smaller than its pixels.
    QImage flat(640, 360, QImage::Format_ARGB32_Premultiplied);
    flat.fill(qRgb(20, 120, 220));
    EXPECT_LT(FramePng::encode(flat).size(), 10000);
    EXPECT_TRUE(FramePng::encode(QImage()).isEmpty());
}

}  // namespace
}  // namespace lumivane
