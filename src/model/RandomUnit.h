#pragma once

#include <cstdint>

namespace lumivane {

// A repeatable stream of fractions for drawing orders of a plan's tasks: the state steps as
// state × 0x5851F42D4C957F2D + 0x14057B7EF767814F (wrapping at 2^64), and the fraction is the new state's
// top 53 bits over 2^53, so 0 ≤ r < 1. The same start state always gives the same fractions. Pure.
double nextRandomUnit(std::uint64_t& state);

}  // namespace lumivane
