#pragma once

#include <span>
#include <string_view>

namespace lumivane {

// The word an agent's status line shows while it calls one of the tool server's tools ("Claude is
// cutting"): exact, case-sensitive names; any other name, the empty one too, gives "thinking". Pure.
std::string_view activityWord(std::string_view tool);

// Every tool name the words above know, in table order (for checks against the tool server's list).
std::span<const std::string_view> activityToolNames();

}  // namespace lumivane
