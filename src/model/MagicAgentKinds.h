#pragma once

#include <optional>
#include <string_view>

namespace lumivane {

// The outside agents and the assistant's tabs, as plain values: raw values for settings keys, log lines
// and the request history; titles for what the person reads.
enum class MagicAgentKind { claude, chatgpt };
enum class MagicAgentTab { claude, chatgpt, local };

constexpr std::string_view rawValue(MagicAgentKind kind) { return kind == MagicAgentKind::claude ? "claude" : "chatgpt"; }
constexpr std::string_view title(MagicAgentKind kind) { return kind == MagicAgentKind::claude ? "Claude" : "ChatGPT"; }

constexpr std::string_view rawValue(MagicAgentTab tab) {
    switch (tab) {
        case MagicAgentTab::claude: return "claude";
        case MagicAgentTab::chatgpt: return "chatgpt";
        case MagicAgentTab::local: return "local";
    }
    return {};
}
constexpr std::string_view title(MagicAgentTab tab) {
    switch (tab) {
        case MagicAgentTab::claude: return "Claude";
        case MagicAgentTab::chatgpt: return "ChatGPT";
        case MagicAgentTab::local: return "Local";
    }
    return {};
}
// The agent of a tab; none for the on-device assistant's.
constexpr std::optional<MagicAgentKind> kindOf(MagicAgentTab tab) {
    switch (tab) {
        case MagicAgentTab::claude: return MagicAgentKind::claude;
        case MagicAgentTab::chatgpt: return MagicAgentKind::chatgpt;
        case MagicAgentTab::local: return std::nullopt;
    }
    return std::nullopt;
}
// The tab of a raw value; none for any other text.
constexpr std::optional<MagicAgentTab> tabFromRaw(std::string_view raw) {
    if (raw == "claude") return MagicAgentTab::claude;
    if (raw == "chatgpt") return MagicAgentTab::chatgpt;
    if (raw == "local") return MagicAgentTab::local;
    return std::nullopt;
}

}  // namespace lumivane
