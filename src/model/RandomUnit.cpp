/*
 * Draws repeatable fractions from caller-held state.
 */
#include "model/RandomUnit.h"

#include <cmath>

namespace lumivane {

double nextRandomUnit(std::uint64_t& state) {
    state = state * 0x5851F42D4C957F2DULL + 0x14057B7EF767814FULL;  // unsigned: wraps
    // 53 bits fit a double exactly: never rounds to 1.
    return std::ldexp(static_cast<double>(state >> 11), -53);
}

}  // namespace lumivane
