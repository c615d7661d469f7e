/*
 * Holds the vector forms of the row kernels to the exact output of the portable form. Each test
 * makes pseudo-random input from a fixed seed, wraps one kernel call in a lambda and hands it to
 * expectEveryFormAsPortable, which runs it once per form by moving the shared KernelChoice limit.
 * The expected pixels come from the portable run itself, so a change made alike to every form does
 * not show here.
 */
#include "render/RowKernels.h"

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/color/KernelChoice.h"

namespace lumivane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint16_t>;

// What `run` leaves in the form given, for every vector form the processor has against the portable one.
template <class Result>
void expectEveryFormAsPortable(const std::function<Result()>& run, const std::string& what) {
    // The portable run comes first because its result is the reference. `run` is called once per
    // form and must start from the same input each time, so it may not draw random numbers or keep
    // output between calls.
    KernelChoice::limitTo(KernelChoice::Form::portable);
    const Result portable = run();
    for (const auto form : {KernelChoice::Form::avx2, KernelChoice::Form::avx512}) {
        // The comparison relies on the forms being declared from narrowest to widest.
        if (form > KernelChoice::best()) continue;
        KernelChoice::limitTo(form);
        EXPECT_EQ(run(), portable) << (form == KernelChoice::Form::avx512 ? "AVX-512, " : "AVX2, ") << what;
    }
    // The limit outlives this call, so it is raised to the widest form again for whatever runs
    // next.
    KernelChoice::limitTo(KernelChoice::Form::avx512);
}

// Premultiplied pixels of bytes: runs of sixteen opaque or clear ones now and then, else any alpha.
Bytes premultiplied(int n, std::mt19937& random) {
    Bytes pixels(static_cast<std::size_t>(n) * 4);
    const unsigned kind = random() % 4;
    for (int i = 0; i < n; ++i) {
        // Kind 0 cycles through sixteen opaque, sixteen clear and sixteen mixed pixels; kind 1 is
        // opaque throughout; kinds 2 and 3 take any alpha.
        const unsigned run = kind == 0 ? (i / 16) % 3 : 3;
        const unsigned a = run == 0 ? 255 : run == 1 ? 0 : kind == 1 ? 255 : random() % 256;
        std::uint8_t* p = &pixels[static_cast<std::size_t>(i) * 4];
        // Taking the remainder by a + 1 keeps each colour at or below its alpha, as premultiplied
        // pixels require; a clear pixel gets 0 in all three.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(random() % (a + 1));
        p[3] = static_cast<std::uint8_t>(a);
    }
    return pixels;
}

Bytes anyBytes(std::size_t n, std::mt19937& random) {
    Bytes bytes(n);
    // About a quarter of the bytes are forced to 0 or 255, so that the extremes come up often.
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % 4 == 0 ? (random() % 2) * 255 : random() % 256);
    return bytes;
}

// Runs of every length up to past four of the widest steps, so that every remainder comes up.
constexpr int longest = 70;

TEST(RowKernels, BlendingRowsAndColumnsGivesThePortablePixelsInEveryForm) {
    std::mt19937 random(5);
    for (int n = 1; n <= longest; ++n)
        for (int wy : {0, 1, 2048, 4095, static_cast<int>(random() % 4096)}) {
            const Bytes a = anyBytes(static_cast<std::size_t>(n) * 4, random), b = anyBytes(a.size(), random);
            expectEveryFormAsPortable<Words>([&] {
                // The eight extra words hold 7 and are compared too, so a form that writes past
                // the row differently from the portable one fails.
                Words into(a.size() + 8, 7);
                RowKernels::blendRows(a.data(), b.data(), wy, into.data(), n);
                return into;
            }, "rows of " + std::to_string(n) + ", wy " + std::to_string(wy));
        }

    // Tables enlarging, reducing (past the sixteen pixels the widest form picks from, too) and mirroring,
    // with taps on whole pixels and half way; read from every place in the table.
    for (const double scale : {1.2, 1.0, 0.9, 0.55, 0.45, 2.5, 3.3, -1.2, -0.45}) {
        constexpr int size = 3 * longest;
        std::vector<std::int32_t> columns(size);
        std::vector<std::uint32_t> weights(size);
        int first = INT32_MAX, last = INT32_MIN;
        for (int x = 0; x < size; ++x) {
            // Mirrored tables walk down from 400 and run below zero: at scale -0.45, x = 209 gives
            // about -64.44, so index is -65 and the fraction 0.56. Truncating instead of flooring
            // would make that fraction negative.
            const double c = scale > 0 ? 3 + x / scale : 400 + x / scale;
            int index = static_cast<int>(std::floor(c));
            int far = static_cast<int>(std::lround((c - index) * RowKernels::weightOne));
            if (x % 13 == 5) far = RowKernels::weightOne / 2;
            if (x % 17 == 3) far = 0;
            // A fraction that rounds up to weightOne is the next pixel taken whole, so it is
            // carried into index and far stays below weightOne.
            if (far == RowKernels::weightOne) ++index, far = 0;
            columns[static_cast<std::size_t>(x)] = index;
            weights[static_cast<std::size_t>(x)] = RowKernels::weightPair(far);
            first = std::min(first, index);
            // Each output pixel blends index with its right neighbour, so the row has to reach one
            // further.
            last = std::max(last, index + 1);
        }
        const RowKernels::ColumnTable table(columns, weights);
        // A blended row: half-wide values, their ends among them.
        Words row(static_cast<std::size_t>(last - first + 1 + RowKernels::columnSlack) * 4);
        // Values span 0 to 32640, which is 255 × 128, and about one in five is set to either end.
        for (auto& v : row) v = static_cast<std::uint16_t>(random() % 5 == 0 ? (random() % 2) * 32640 : random() % 32641);
        for (int from : {0, 1, 5, 8, 13})
            for (int n = 1; n <= longest; ++n)
                expectEveryFormAsPortable<Words>([&] {
                    Words into(static_cast<std::size_t>(n) * 4 + 8, 7);
                    RowKernels::blendColumns(row.data(), first, table, from, into.data(), n);
                    return into;
                }, "columns at scale " + std::to_string(scale) + " from " + std::to_string(from) + ", " +
                       std::to_string(n));
    }
}

TEST(RowKernels, DrawingGivesThePortablePixelsInEveryForm) {
    std::mt19937 random(9);
    for (int n = 1; n <= longest; ++n)
        for (std::uint32_t opacity : {65536u, 65535u, 32768u, 1u, 0u}) {
            const Bytes from = premultiplied(n, random);
            // Four pixels beyond the drawn ones are kept in the comparison to show writes past the
            // end.
            Bytes below = anyBytes(from.size() + 16, random);
            // Wide pixels: the bytes × 256 and, now and then, in between.
            Words wide(from.size());
            // A byte b becomes b × 256 less at most 255, so 255 gives 65025 to 65280. Zero is left
            // alone, since subtracting from it would wrap to a large value.
            for (std::size_t i = 0; i < wide.size(); ++i)
                wide[i] = static_cast<std::uint16_t>(from[i] * 256 - (from[i] > 0 && random() % 3 == 0 ? random() % 256 : 0));
            const std::string what = std::to_string(n) + " pixels, opacity " + std::to_string(opacity);
            expectEveryFormAsPortable<Bytes>([&] {
                // Drawing changes the pixels already there, so each form starts from its own copy
                // of the same backdrop.
                Bytes out = below;
                RowKernels::drawWide(wide.data(), out.data(), n, opacity);
                return out;
            }, "wide, " + what);
            expectEveryFormAsPortable<Bytes>([&] {
                Bytes out = below;
                RowKernels::drawScaledBytes(from.data(), out.data(), n, opacity);
                return out;
            }, "scaled bytes, " + what);
            // drawBytes takes no opacity, so one comparison per length is enough.
            if (opacity == 65536u)
                expectEveryFormAsPortable<Bytes>([&] {
                    Bytes out = below;
                    RowKernels::drawBytes(from.data(), out.data(), n);
                    return out;
                }, "bytes, " + what);
        }
}

}  // namespace
}  // namespace lumivane
