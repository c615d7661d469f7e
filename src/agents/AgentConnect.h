#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/AgentApp.h"
#include "agents/AgentPaths.h"
#include "agents/Task.h"
#include "model/Result.h"

namespace lumivane {

class MCPToolRegistry;
class Preferences;

// The port outside apps reach the tool server on, and whether this copy of the program is the one
// that listens there.
struct AgentServingPort {
    std::uint16_t port = 47920;
    bool ours = false;
};

// How an AgentConnect is made; the defaults are the program's.
struct AgentConnectOptions {
    Preferences* preferences = nullptr;   // none: Preferences::shared()
    MCPToolRegistry* tools = nullptr;     // none: MCPToolRegistry::shared(); the extension's tool list
    std::optional<AgentPaths> paths;      // none: the current user's
    std::optional<std::vector<std::string>> arguments;  // none: the process's own
    // None: the port in the Agents folder's port file while the copy it names runs, else this copy's
    // own server's, else 47920.
    std::function<AgentServingPort()> servingPort;
    std::chrono::milliseconds watchInterval{1000};
    std::chrono::seconds watchLimit{300};
};

// Sets up the outside agent apps so that they reach the tool server on their own: the Claude desktop
// app through a desktop extension ("Lumivane.mcpb"), Codex through a section of its "config.toml", and
// Claude Code through its own command line. It finds out whether each app is installed and connected,
// publishes a state per app, runs the connect and disconnect steps, and finds the "claude" and "codex"
// command-line tools for agent runs.
//
//   state      meaning
//   missing    the app (for Claude Code: its "claude" tool) is not on this computer
//   ready      installed, not connected
//   waiting    Claude only: the extension was handed to the Claude app; watching for it to be installed
//   connected  set up to reach the tool server
//   working    a connect or disconnect runs; a second one for the same app is refused until it ends
//   failed     the last connect or disconnect failed; `message` is the sentence to show
//
// Codex and the Claude extension run the launcher script, which starts this program's bridge ("--mcp"),
// and the bridge reads the access key and the port itself; Claude Code posts to the server directly and
// is registered with the address the server listens on and "Authorization: Bearer <key>". Claude Code
// counts as connected while its registration names that address. When the server comes up on another
// port than the registration names (47920 was taken, or is free again), the copy that serves outside
// apps registers Claude Code again with the new address, once per address and process.
//
// Every path is formed from `paths` at the moment of use; tests point it at a folder of their own.
//
// Thread contract: main thread only. Only the "claude" tool runs elsewhere (a child process), awaited
// without blocking.
class AgentConnect : public QObject {
    Q_OBJECT

public:
    struct State {
        enum class Kind { failed, missing, ready, waiting, connected, working };
        Kind kind = Kind::missing;
        std::string message;  // for failed

        static State failed(std::string message) { return {Kind::failed, std::move(message)}; }
        friend bool operator==(const State&, const State&) = default;
    };

    using Options = AgentConnectOptions;

    static AgentConnect& shared();
    explicit AgentConnect(Options options = Options(), QObject* parent = nullptr);
    ~AgentConnect() override;

    AgentPaths paths;
    // When true, connecting Claude opens the built bundle with the Claude app and waits for it.
    bool openInClaude = true;
    // The executable the launcher runs; by default this program's own.
    std::filesystem::path executable;

    const std::map<AgentApp, State>& states() const { return states_; }
    // Puts one app's state and announces it (the connect steps, and tests that need a state the
    // folders alone can't give, such as waiting or failed).
    void setState(AgentApp app, State state);
    void refresh();
    State state(AgentApp app);
    void connect(AgentApp app);
    void disconnect(AgentApp app);
    void reopenInClaude();
    void stopWaiting();

    bool claudeDesktopConnected() const;
    bool codexConnected() const;
    // Claude Code's user configuration lists the server, at the address outside apps reach it on now.
    bool claudeCodeConnected() const;
    // It lists the server at all, and the address it lists (none when there is no text there).
    bool claudeCodeRegistered() const;
    std::optional<std::string> claudeCodeRegisteredURL() const;
    // "http://127.0.0.1:<port>/mcp" for the port outside apps reach the tool server on.
    std::string serverURL() const;
    // The tool server has come up or gone: a Claude Code registration that names another address is
    // brought up to date by the copy that now serves outside apps (not under the self-test).
    void followServer();
    // The "claude" tool, looked up once per refresh.
    std::optional<std::filesystem::path> claudeCLI();
    std::optional<std::filesystem::path> codexCLI() const;
    // The Claude desktop app's program, and whether the Codex or ChatGPT desktop app is installed.
    std::optional<std::filesystem::path> claudeApp() const;
    bool codexAppInstalled() const;
    // The icon of the Claude desktop app's entry, or of the Codex (then ChatGPT) app's: a theme icon's
    // name or a file; none when no entry names one.
    std::optional<std::string> claudeAppIcon() const;
    std::optional<std::string> codexAppIcon() const;

    // --- Set-up steps ------------------------------------------------------------------------------
    static std::string launcherScript(const std::filesystem::path& executable, const std::string& caller);
    Result<std::filesystem::path> writeLauncher(const std::filesystem::path& folder, const std::string& caller) const;
    Result<void> connectCodex();
    Result<void> disconnectCodex();
    Result<std::filesystem::path> makeClaudeExtension();
    Result<void> installInClaude();
    Task<Result<void>> runClaudeCode(std::vector<std::string> arguments);
    // The arguments for the "claude" tool: registering the server at an address (with the access key)
    // and removing it.
    static std::vector<std::string> claudeCodeConnectArguments(const std::string& url, const std::string& key);
    static std::vector<std::string> claudeCodeDisconnectArguments();
    static std::optional<nlohmann::json> manifestTool(const nlohmann::json& entry);
    static std::string manifestVersion(const std::string& version);
    // Whether an extension's "manifest.json" names this program, and whether an agent app's JSON
    // configuration lists it under "mcpServers", from the files' bytes.
    static bool manifestNamesLumivane(std::string_view bytes);
    static bool configListsLumivane(std::string_view bytes);

    // Whether the launchers were brought up to date in this process.
    bool launchersRefreshed() const { return launchersRefreshed_; }

signals:
    void statesChanged();

private:
    void refreshLaunchers();
    void watchForClaude();
    void endWatch();
    bool openBundleInClaude() const;
    std::vector<std::filesystem::path> lumivaneExtensions() const;
    Task<void> connectTask(AgentApp app);
    Task<void> disconnectTask(AgentApp app);
    bool argumentGiven(const std::string& argument) const;
    AgentServingPort servingPort() const;
    bool claudeAppDisconnected() const;
    void setClaudeAppDisconnected(bool value);

    Options options_;
    Preferences* preferences_;
    MCPToolRegistry* tools_;
    std::map<AgentApp, State> states_;
    QTimer* watch_ = nullptr;
    std::chrono::steady_clock::time_point watchStart_;
    bool launchersRefreshed_ = false;
    std::set<std::string> followedURLs_;  // addresses Claude Code was registered again with by followServer
    std::optional<std::optional<std::filesystem::path>> claudeCLICache_;
};

}  // namespace lumivane
