#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Bytes.h"

namespace lumivane {

// Standard Base64 with padding.
std::string base64Encode(const Bytes& bytes);
// Strict: only the standard alphabet, length a multiple of four, padding only at the end.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace lumivane
