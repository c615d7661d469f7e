#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace lumivane {

// The byte offsets at which each user-perceived character (grapheme cluster) of UTF-8 text ends, in
// order: what a typed title counts as one letter (an accented letter, a flag, a family emoji). The edit
// vocabulary of the model takes it as its character counter. Any thread.
std::vector<std::size_t> graphemeStops(std::string_view text);

}  // namespace lumivane
