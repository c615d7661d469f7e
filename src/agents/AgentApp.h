#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lumivane {

// The outside agent apps the program sets up to reach its tool server, in the order of every refresh.
enum class AgentApp {
    claude,      // the Claude desktop app, through a desktop extension
    chatgpt,     // Codex (the ChatGPT or Codex app, or its command-line tool), through its config file
    claudeCode,  // Claude Code, through its own command line
};

inline constexpr std::array<AgentApp, 3> allAgentApps{AgentApp::claude, AgentApp::chatgpt, AgentApp::claudeCode};

// "claude", "chatgpt", "claudeCode": how the app is stored.
inline std::string_view rawValue(AgentApp app) {
    switch (app) {
    case AgentApp::claude: return "claude";
    case AgentApp::chatgpt: return "chatgpt";
    case AgentApp::claudeCode: return "claudeCode";
    }
    return {};
}

inline std::optional<AgentApp> agentAppFromRaw(std::string_view raw) {
    for (const AgentApp app : allAgentApps)
        if (rawValue(app) == raw) return app;
    return std::nullopt;
}

// The name the settings row shows.
inline std::string_view displayName(AgentApp app) {
    switch (app) {
    case AgentApp::claude: return "Claude";
    case AgentApp::chatgpt: return "ChatGPT";
    case AgentApp::claudeCode: return "Claude Code";
    }
    return {};
}

}  // namespace lumivane
