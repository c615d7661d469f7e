#pragma once

#include <cstdint>
#include <vector>

namespace lumivane {

// Opaque bytes (bookmarks); written as Base64 in the project file.
using Bytes = std::vector<std::uint8_t>;

}  // namespace lumivane
