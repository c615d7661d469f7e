#pragma once

#include <cstddef>

namespace lumivane {

// Hash of a project value, over the same fields in the same order as its equality, so that
// equal values hash equally (-0 and +0 alike; enumerations by their raw strings; an optional by
// a presence flag and then its value). Defined for every project type except Project.
template <class T>
std::size_t hashValue(const T& value);

template <class T>
struct ValueHash {
    std::size_t operator()(const T& value) const { return hashValue(value); }
};

}  // namespace lumivane
