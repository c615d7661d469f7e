#include <gtest/gtest.h>

#include <cstdint>

#include "model/RandomUnit.h"

namespace lumivane {
namespace {

// (a × b + c) mod 2^64 from 32-bit halves, as by hand: the high half of a × b takes only the two cross
// products and the carry of the low product.
std::uint64_t mulAddByHalves(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    const std::uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32, bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const std::uint64_t low = aLo * bLo;
    const std::uint64_t high = (low >> 32) + ((aLo * bHi) & 0xFFFFFFFFu) + ((aHi * bLo) & 0xFFFFFFFFu);
    const std::uint64_t product = (high << 32) | (low & 0xFFFFFFFFu);
    return product + c;
}

// The states and fractions below were worked out apart from the code under test, with arbitrary-precision
// integers: s = (s × 0x5851F42D4C957F2D + 0x14057B7EF767814F) mod 2^64, r = (s >> 11) / 2^53, written as
// exact hexadecimal fractions. The halves arithmetic above agrees with each state.
TEST(NextRandomUnit, FirstValuesFromTheReplayStartState) {
    struct Step {
        std::uint64_t state;
        double r;
    };
    const Step steps[] = {
        {0x97289B5ED75D363BULL, 0x1.2e5136bdaeba6p-1},  // 0.5904633623643931
        {0x851DA1BB25084EAEULL, 0x1.0a3b43764a109p-1},  // 0.5199833948036324
        {0x00E3728B0C2BA7E5ULL, 0x1.c6e5161857400p-9},  // 0.003470572421220286
        {0x9B866B7B77A79F90ULL, 0x1.370cd6f6ef4f3p-1},  // 0.6075198341783604
    };
    std::uint64_t state = 0x9E3779B97F4A7C1CULL;
    std::uint64_t byHand = state;
    for (const Step& step : steps) {
        byHand = mulAddByHalves(byHand, 0x5851F42D4C957F2DULL, 0x14057B7EF767814FULL);
        ASSERT_EQ(byHand, step.state);
        EXPECT_EQ(nextRandomUnit(state), step.r);
        EXPECT_EQ(state, step.state);
    }
}

TEST(NextRandomUnit, StaysBelowOneAtTheTopState) {
    // The state whose step lands on 2^64 − 1: (2^64 − 1 − c) × m⁻¹, with m⁻¹ = 0xC097EF87329E28A5 the
    // multiplier's inverse mod 2^64 (0x5851F42D4C957F2D × 0xC097EF87329E28A5 ≡ 1).
    std::uint64_t state = (~0ULL - 0x14057B7EF767814FULL) * 0xC097EF87329E28A5ULL;
    const double r = nextRandomUnit(state);
    EXPECT_EQ(state, ~0ULL);
    EXPECT_EQ(r, 1.0 - 0x1p-53) << "the largest fraction, still below 1";
}

}  // namespace
}  // namespace lumivane
