#pragma once

#include <cstdint>

namespace lumivane {

// The small repeatable generator of the assistant's plans, the agent show and the self-test: one 64-bit
// linear congruential step (Knuth's MMIX multiplier and increment, modulo 2^64), answering the top 53 bits
// of the new state as a fraction in [0, 1). The same state always gives the same sequence.
inline double seededRandom(std::uint64_t& state) {
    state = state * 0x5851F42D4C957F2DULL + 0x14057B7EF767814FULL;
    return static_cast<double>(state >> 11) * 0x1.0p-53;
}

// The golden-ratio constant the generators' seeds are offset by.
inline constexpr std::uint64_t seedOffset = 0x9E3779B97F4A7C15ULL;

}  // namespace lumivane
