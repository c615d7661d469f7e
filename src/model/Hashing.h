#pragma once

#include <cstddef>

namespace lumivane {

// Hash of a project value, over the same fields in the same order as its equality, so that
// equal values hash equally (-0 and +0 alike; enumerations by their raw strings; an optional by
// a presence flag and then its value). Defined for every project type except Project.
template <class T>
std::size_t hashValue(const T& value);

// Mixes `value` into `seed`, for keys hashed from several parts.
inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

template <class T>
struct ValueHash {
    std::size_t operator()(const T& value) const { return hashValue(value); }
};

}  // namespace lumivane
