/*
 * Paints small pictures and flat colours over a known pattern and checks the resulting bytes.
 * Axis-aligned drawing is held against the same picture sampled through a quarter turn, vector
 * kernels against the portable ones, a flat colour against a picture of that colour, and blending
 * against arithmetic done in the tests. Painters go through paint(), which starts from a fresh
 * background each time, so whole outputs can be compared; drawOver is called directly on its own
 * buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "CompositorTestSupport.h"
#include "platform/color/KernelChoice.h"
#include "render/LayerPainter.h"
#include "render/PictureOrientation.h"

namespace lumivane {
namespace {

using namespace testsupport;

constexpr int outW = 48, outH = 40;
// The right edge falls on the centre of column 44, which stays unpainted:
// DrawsOverWhatIsBelowScaledByTheOpacity expects columns 3 to 43 and rows 2 to 36 to change.
const LayerPainter::Clip clip{3, 2, 44.5, 37};

// Premultiplied, with detail in every channel and alpha varying across it.
av::VideoFrame texture(int width, int height) {
    return pictureOf(width, height, [](int x, int y) {
        // Alpha stays within 96 to 255, and c scales each colour by it so that none exceeds its
        // alpha. At (5, 6) alpha is 255 - 210 % 160 = 205, and red 251 becomes 251 × 205 / 255 =
        // 201.
        const int a = 255 - (x * y * 7) % 160;
        auto c = [a](int v) { return v * a / 255; };
        return std::array<int, 4>{c((x * 37 + y * 11) & 255), c((x * 5 + y * 29) & 255), c((x * y * 3) & 255), a};
    });
}

// An opaque pattern to paint over.
std::vector<std::uint8_t> background() {
    std::vector<std::uint8_t> out(outW * outH * 4);
    for (int i = 0; i < outW * outH; ++i) {
        out[i * 4] = static_cast<std::uint8_t>(i * 3);
        // Goes below zero after pixel 200 and wraps in the cast: pixel 201 gets 255.
        out[i * 4 + 1] = static_cast<std::uint8_t>(200 - i);
        out[i * 4 + 2] = static_cast<std::uint8_t>(i * 7);
        out[i * 4 + 3] = 255;
    }
    return out;
}

std::vector<std::uint8_t> paint(const LayerPainter& painter) {
    auto out = background();
    // One scratch serves both bands, so the second band starts with whatever the first left in it.
    LayerPainter::Scratch scratch;
    // In two bands, as the compositor paints them.
    painter.paintRows(out.data(), outW * 4, outW, 0, 17, scratch);
    painter.paintRows(out.data(), outW * 4, outW, 17, outH, scratch);
    return out;
}

// Takes its length from a, so b must be at least as long. The bytes are widened to int before
// subtracting, which lets the difference go negative.
int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

// Hands over the address of the frame's own pixels, so the frame has to outlive the painting; the
// tests keep their pictures in named variables for this.
PictureView viewOf(const av::VideoFrame& f) { return {f.pixels->data(), f.width, f.height, f.bytesPerLine}; }

// A look that bends every channel differently.
std::vector<float> lookCube() {
    constexpr int n = 32;
    std::vector<float> cube(n * n * n * 4);
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                // Red runs fastest, then green, then blue, four floats an entry: r = 1, g = 2, b =
                // 3 starts at ((3 × 32 + 2) × 32 + 1) × 4 = 12548.
                float* e = &cube[((b * n + g) * n + r) * 4];
                e[0] = 0.05f + 0.9f * std::pow(r / 31.0f, 0.8f);
                // Mixing blue into green makes the channels depend on each other, so the look
                // can't be reproduced by a separate curve for each one.
                e[1] = 0.5f * g / 31.0f + 0.5f * b / 31.0f;
                e[2] = std::pow(b / 31.0f, 1.3f);
                e[3] = 1;
            }
    return cube;
}

TEST(LayerPainter, EveryShortcutMatchesSamplingPixelByPixel) {
    // The same picture stored a quarter turned is sampled the general way; upright it takes the shortcuts.
    const auto stored = texture(37, 23);
    // Width and height are swapped against the stored picture because of the quarter turn; the
    // zeros only provide the memory that drawUpright fills.
    auto upright = pictureOf(23, 37, [](int, int) { return std::array<int, 4>{0, 0, 0, 0}; });
    drawUpright(stored, ImageOrientation::right, upright.pixels->data(), upright.bytesPerLine);
    const PixelMap toStored = uprightToStored(37, 23, ImageOrientation::right);
    const auto cube = lookCube();

    struct Case {
        const char* name;
        PixelMap map;  // output → upright picture, axis-aligned
    };
    // The factors go from output to picture, so those below 1 enlarge and those above 1 reduce. In
    // the mirrored case output column 10 reads from -0.9 × 10 + 30 = 21, and columns further right
    // read further left.
    const Case cases[] = {
        {"one to one, moved", {1, 0, -5, 0, 1, 3}},
        {"enlarged", {0.7, 0, -2.2, 0, 0.7, 1.3}},
        {"reduced", {1.6, 0, -3, 0, 1.6, -2}},
        {"reduced beyond twice", {2.6, 0, 0.4, 0, 2.6, 0}},
        {"reduced four times", {4.3, 0, -1.7, 0, 4, 0.6}},
        {"reduced eight times", {8, 0, -40.5, 0, 8, -24}},
        {"reduced beyond eight times", {9.5, 0, -50, 0, 9.5, -30}},
        {"mirrored", {-0.9, 0, 30, 0, 0.9, 0}},
    };
    for (const Case& c : cases)
        for (bool graded : {false, true})
            for (float opacity : {1.0f, 0.6f}) {
                const PixelMap& m = c.map;
                PixelMap turned;  // output → stored picture
                // Chains the two maps, output to upright and then upright to stored. The products
                // with m.uy and m.vx are left out because both are zero in every case above; a
                // case with a turn or a skew would need them.
                turned.ux = toStored.ux * m.ux;
                turned.uy = toStored.uy * m.vy;
                turned.u0 = toStored.ux * m.u0 + toStored.uy * m.v0 + toStored.u0;
                turned.vx = toStored.vx * m.ux;
                turned.vy = toStored.vy * m.vy;
                turned.v0 = toStored.vx * m.u0 + toStored.vy * m.v0 + toStored.v0;
                std::vector<CubeView> cubes;
                if (graded) cubes.push_back({cube.data(), 32});
                const auto fast = paint(LayerPainter(viewOf(upright), m, clip, cubes, opacity));
                const auto general = paint(LayerPainter(viewOf(stored), turned, clip, cubes, opacity));
                const std::string where =
                    std::string(c.name) + (graded ? ", graded" : "") + ", opacity " + std::to_string(opacity);
                // Two painters that drew nothing would agree with each other, so the output must
                // first differ from the bare background.
                EXPECT_NE(fast, background()) << where;
                EXPECT_LE(largestDifference(fast, general), 1) << where;
            }
}

TEST(LayerPainter, PortableKernelsPaintTheSamePixelsAsVectorOnes) {
    // Translucent detail and opaque detail (which the vector kernels take a shorter way through), runs
    // longer than the vector kernels' steps and edges that leave remainders, one and two cubes, every path;
    // each vector form the processor running the tests has is set against the portable one.
    const auto translucent = texture(45, 31);
    const auto opaque = pictureOf(45, 31, [](int x, int y) {
        // With alpha 255 the colours need no premultiplying. Blue climbs from 0 to exactly 255 at
        // the last column, 44.
        return std::array<int, 4>{(x * 37 + y * 11) & 255, (x * 5 + y * 29) & 255, x * 255 / 44, 255};
    });
    const auto cube = lookCube();
    std::vector<float> inverted(cube.size());
    // Every fourth float is the entry's alpha and stays 1; only the colours are inverted.
    for (std::size_t i = 0; i < cube.size(); ++i) inverted[i] = i % 4 == 3 ? 1 : 1 - cube[i];
    // The last map has no diagonal factors: columns of the output move through rows of the
    // picture, which takes the general sampling path.
    const PixelMap maps[] = {{1, 0, -2, 0, 1, 1},        {0.8, 0, -1.3, 0, 0.8, 0.4}, {1.4, 0, -3, 0, 1.4, -2},
                             {2.1, 0, -6, 0, 2.1, -3.5}, {4.6, 0, -1, 0, 4.6, 0.3}, {0, 0.9, 1.5, -0.7, 0, 30}};
    for (const auto* picture : {&translucent, &opaque})
        for (const PixelMap& map : maps)
            for (int cubes = 0; cubes <= 2; ++cubes)
                for (float opacity : {1.0f, 0.45f}) {
                    std::vector<CubeView> views;
                    if (cubes >= 1) views.emplace_back(cube.data(), 32);
                    if (cubes >= 2) views.emplace_back(inverted.data(), 32);
                    const LayerPainter painter(viewOf(*picture), map, clip, views, opacity);
                    // The limit holds until it is set again, and one painter is used under every
                    // form, so nothing but the kernels differs between the runs.
                    KernelChoice::limitTo(KernelChoice::Form::portable);
                    const auto portable = paint(painter);
                    for (const auto form : {KernelChoice::Form::avx2, KernelChoice::Form::avx512}) {
                        // Relies on the forms being ordered from portable upwards. Where the
                        // processor's best is AVX2, the AVX-512 round is skipped.
                        if (form > KernelChoice::best()) continue;
                        KernelChoice::limitTo(form);
                        // Equality is exact here, without the one level allowed between different
                        // sampling paths.
                        EXPECT_EQ(paint(painter), portable)
                            << (form == KernelChoice::Form::avx512 ? "AVX-512, " : "AVX2, ")
                            << (picture == &opaque ? "opaque, " : "") << map.ux << ", " << cubes << " cubes, opacity "
                            << opacity;
                    }
                    // Lifts the limit again so that later paintings aren't held to a lower form.
                    // The checks above are EXPECT, which lets a failure still reach this line; an
                    // ASSERT would return before it.
                    KernelChoice::limitTo(KernelChoice::Form::avx512);
                    EXPECT_NE(portable, background());
                }
}

TEST(LayerPainter, FlatColourMatchesTheSamePictureSampled) {
    const auto cube = lookCube();
    const float colour[4] = {0.1f * 0.6f, 0.3f * 0.6f, 0.8f * 0.6f, 0.6f};  // premultiplied BGRA
    // The same colour in bytes, in r, g, b, a order: 0.48 × 255 = 122.4 gives 122, 0.18 gives 46,
    // 0.06 gives 15 and alpha 0.6 gives 153.
    const auto solid = solidPicture(outW, outH, {122, 46, 15, 153});
    const std::vector<CubeView> cubes{{cube.data(), 32}};
    const auto flat = paint(LayerPainter(colour, clip, cubes, 0.7f));
    const auto sampled = paint(LayerPainter(viewOf(solid), PixelMap{}, clip, cubes, 0.7f));
    EXPECT_NE(flat, background());
    EXPECT_LE(largestDifference(flat, sampled), 1);
}

TEST(LayerPainter, DrawsOverWhatIsBelowScaledByTheOpacity) {
    const auto picture = texture(outW, outH);
    const float opacity = 0.6f;
    const auto out = paint(LayerPainter(viewOf(picture), PixelMap{}, clip, {}, opacity));
    const auto below = background();
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x) {
            const bool inside = x >= 3 && x < 44 && y >= 2 && y < 37;
            const std::size_t i = static_cast<std::size_t>(y * outW + x) * 4;
            // An opaque picture pixel at opacity 0.6 keeps 0.4 of what is below: 200 over 100
            // gives 120 + 40 = 160. The same sum applied to alpha leaves the opaque background at
            // 255.
            const double keep = 1 - picture.pixels->at(i + 3) / 255.0 * opacity;
            for (int c = 0; c < 4; ++c) {
                const double expected = inside ? picture.pixels->at(i + c) * opacity + below[i + c] * keep : below[i + c];
                ASSERT_NEAR(out[i + c], expected, 1) << x << "," << y << " channel " << c;
            }
        }
}

TEST(LayerPainter, DrawOverBlendsEachPixelExactlyAndOnlyWhereThePictureLies) {
    // Random premultiplied pixels, with runs of fully clear and fully opaque ones, placed so that every
    // edge of the picture crosses the output or its band; widths leave partial groups of four.
    std::mt19937 random(11);
    // Gives 0 to below - 1, so byte(a + 1) never exceeds the alpha and the pixels stay
    // premultiplied; where alpha is 0 the colours are 0 as well. The fixed seed repeats the same
    // picture on every run.
    auto byte = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    const auto picture = pictureOf(19, 13, [&](int x, int) {
        const int a = x < 3 ? 0 : x > 15 ? 255 : byte(256);
        return std::array<int, 4>{byte(a + 1), byte(a + 1), byte(a + 1), a};
    });
    struct Case {
        int x, y, rowBegin, rowEnd;
    };
    // The first two hang over the top left and bottom right corners. The third shows only picture
    // rows 3 to 7 through its band, and the fourth ends at row 15, above its band, so nothing may
    // change.
    for (const Case c : {Case{-5, -4, 0, outH}, Case{36, 30, 0, outH}, Case{10, 6, 9, 14}, Case{2, 3, 20, outH}}) {
        auto out = background();
        // Varies the alpha below too, which background() leaves at 255 throughout.
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(out[i] ^ (i * 13));
        const auto below = out;
        drawOver(viewOf(picture), c.x, c.y, out.data(), outW * 4, outW, outH, c.rowBegin, c.rowEnd);
        for (int y = 0; y < outH; ++y)
            for (int x = 0; x < outW; ++x) {
                const int px = x - c.x, py = y - c.y;
                const bool covered =
                    px >= 0 && px < picture.width && py >= 0 && py < picture.height && y >= c.rowBegin && y < c.rowEnd;
                const std::size_t o = static_cast<std::size_t>(y * outW + x) * 4;
                // Outside the picture px and py may be negative, so the offset is worked out only
                // for covered pixels.
                const std::size_t s = covered ? static_cast<std::size_t>(py) * picture.bytesPerLine + px * 4 : 0;
                // For example, 100 with alpha 128 over 200 gives 100 + round(200 × 127 / 255 =
                // 99.6) = 200.
                for (int ch = 0; ch < 4; ++ch) {
                    // s + d × (255 − s alpha) ÷ 255, rounded to the nearest.
                    const int expected = covered ? picture.pixels->at(s + ch) +
                                                       static_cast<int>(std::lround(below[o + ch] *
                                                                                    (255 - picture.pixels->at(s + 3)) / 255.0))
                                                 : below[o + ch];
                    ASSERT_EQ(out[o + ch], expected) << x << "," << y << " channel " << ch << " at " << c.x << "," << c.y;
                }
            }
    }
}

}  // namespace
}  // namespace lumivane
