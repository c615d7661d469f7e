#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "model/Date.h"
#include "model/MagicAgentKinds.h"
#include "model/MagicHistory.h"

namespace lumivane::MagicHistory {

// The longest history kept.
inline constexpr std::size_t capacity = 20;

// The history after a request: the text trimmed of white space and line breaks at both ends (Unicode's
// too), every entry with exactly that text dropped whatever its tab, the new entry first, at most
// `capacity` kept. None when nothing is left to record. A list is answered even when only the date
// changed. Pure.
std::optional<std::vector<Entry>> add(std::string_view text, MagicAgentTab tab, const std::vector<Entry>& history,
                                      Date now = Date::now());

}  // namespace lumivane::MagicHistory
