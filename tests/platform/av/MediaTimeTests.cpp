/*
 * Pins the integer arithmetic of media times: first v × num / den itself from a table of signs,
 * ties and large values, then the same rounding seen through a time's value in another timescale.
 */
#include "platform/av/MediaTime.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace lumivane::av {
namespace {

TEST(MediaTimeTest, MulDivRoundsHalvesAwayFromZeroWithoutOverflow) {
    // Halved so that the expected big * 2 still fits: the maximum is odd, so doubling the half
    // gives the maximum less one.
    constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max() / 2;
    struct Case {
        std::int64_t v, num, den, expected;
    };
    const Case cases[] = {
        {7, 1, 2, 4},     // 3.5
        {-7, 1, 2, -4},   // -3.5
        {7, -1, 2, -4},
        {7, 1, -2, -4},   // a negative divisor
        {-7, 1, -2, 4},
        {10, 1, 3, 3},    // 3.33…
        {11, 1, 3, 4},    // 3.66…
        {-11, 1, 3, -4},
        {0, 5, 7, 0},
        {big, 6, 3, big * 2},            // the product alone is past 64 bits
        {big, 1000, 1000, big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " x " << c.num << " / " << c.den);
        EXPECT_EQ(mulDivRounded(c.v, c.num, c.den), c.expected);
    }
}

TEST(MediaTimeTest, ValueInRescalesRoundingHalvesAwayFromZero) {
    EXPECT_EQ((MediaTime{1001, 30000}).valueIn(60000), 2002);
    EXPECT_EQ((MediaTime{1, 3}).valueIn(2), 1);     // 0.66…
    EXPECT_EQ((MediaTime{1, 4}).valueIn(2), 1);     // 0.5
    // A tie below zero: -1 × 2 / 4 is -0.5 and goes to -1, where adding a half and flooring would
    // give 0.
    EXPECT_EQ((MediaTime{-1, 4}).valueIn(2), -1);   // -0.5
    EXPECT_EQ((MediaTime{1, 5}).valueIn(2), 0);     // 0.4
    EXPECT_EQ((MediaTime{123, 7}).valueIn(7), 123);
}

}  // namespace
}  // namespace lumivane::av
