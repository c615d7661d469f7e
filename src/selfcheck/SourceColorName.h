#pragma once

#include <string_view>

#include "platform/color/SourceColor.h"

namespace lumivane {

// The colour encoding as the report lines name it: "standard", "hlg", "pq", "appleLog", "appleLog2".
// Any thread.
std::string_view sourceColorName(SourceColor color);

}  // namespace lumivane
