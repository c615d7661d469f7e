#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/AgentConnect.h"
#include "agents/MCPServer.h"
#include "agents/MCPToolRegistry.h"
#include "agents/tools/MCPTools.h"
#include "assistant/AgentActivity.h"
#include "assistant/MagicState.h"
#include "assistant/session/MagicAgent.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "editor/EditorSetup.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"

namespace lumivane::testsupport {

// Dialogs that record every alert and answer with `answer` (Cancel unless told otherwise).
struct RecordingDialogs : EditorDialogs {
    std::vector<LumivaneAlert> alerts;
    std::function<int(const LumivaneAlert&)> answer;

    int runModal(const LumivaneAlert& alert) override {
        alerts.push_back(alert);
        return answer ? answer(alert) : LumivaneAlert::secondButtonReturn;
    }
    std::optional<std::filesystem::path> runOpenPanel() override { return std::nullopt; }
    std::optional<std::filesystem::path> runSavePanel(const std::string&) override { return std::nullopt; }
    std::vector<std::filesystem::path> runImportPanel() override { return {}; }
    std::optional<std::filesystem::path> runLocatePanel(const LocatePanel&) override { return std::nullopt; }
    void activateApplication() override {}
};

// A port nobody listens on just now, so that a fixture's server does not meet other tests at 47920.
inline std::uint16_t unusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A session of its own: preferences, a tool server (not started), agent-app set-up and an editor in a
// scratch folder, with a home of its own ("home") where the tests put the agents' tools and
// registrations. The session's log lines are kept in `log`.
struct SessionFixture {
    TempFolder folder;
    std::filesystem::path home = folder / "home";
    Preferences preferences{folder / "preferences.json"};
    MagicState magic;
    MCPToolRegistry tools;
    std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<MCPServer> server;
    std::unique_ptr<AgentConnect> connect;
    std::vector<std::string> log;
    // The port the session's server asks for first (in the program: 47920).
    std::uint16_t port = unusedPort();
    std::vector<std::function<void()>> kills;  // armed kills, fired by the test
    std::vector<std::function<void()>> limits;  // armed time limits of status checks, fired by the test
    std::unique_ptr<MagicAgent> session;

    explicit SessionFixture(std::vector<std::string> arguments = {"lumivane", "--magic-ai"},
                            std::optional<MagicShowSeam> show = MagicShowSeam{}) {
        std::filesystem::create_directories(home / ".local" / "bin");
        MCPTools::registerAll(tools);
        MCPServer::Options serverOptions;
        serverOptions.preferences = &preferences;
        serverOptions.magicState = &magic;
        serverOptions.tools = &tools;
        serverOptions.arguments = std::vector<std::string>{"lumivane"};
        serverOptions.writesPortFile = false;
        serverOptions.port = port;
        server = std::make_unique<MCPServer>(std::move(serverOptions));

        AgentPaths paths;
        paths.home = home;
        paths.agentFolder = folder / "agents";
        paths.systemBinFolders.clear();
        paths.systemApplicationFolders.clear();
        AgentConnect::Options connectOptions;
        connectOptions.preferences = &preferences;
        connectOptions.tools = &tools;
        connectOptions.paths = paths;
        connectOptions.arguments = std::vector<std::string>{"lumivane", "--selftest"};
        // Outside apps reach the session's own server.
        connectOptions.servingPort = [this] {
            const auto port = server->listeningPort();
            return AgentServingPort{port.value_or(server->preferredPort()), port.has_value()};
        };
        connect = std::make_unique<AgentConnect>(std::move(connectOptions));

        EditorSetup setup;
        setup.preferences = &preferences;
        setup.dialogs = dialogs;
        setup.arguments = arguments;
        editor = std::make_unique<EditorModel>(std::move(setup));
        server->setModel(editor.get());

        MagicAgentOptions options;
        options.preferences = &preferences;
        options.connect = connect.get();
        options.server = server.get();
        options.arguments = arguments;
        options.logWriter = [this](const std::string& line) { log.push_back(line); };
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home.string()));
        options.environment = environment;
        options.workingFolder = folder / "Magic";
        options.show = show;
        options.armKill = [this](std::function<void()> kill) { kills.push_back(std::move(kill)); };
        options.armStatusLimit = [this](std::function<void()> expire) { limits.push_back(std::move(expire)); };
        options.requestAttention = [] {};
        session = std::make_unique<MagicAgent>(std::move(options));
    }

    ~SessionFixture() {
        // A session goes before what it uses.
        session.reset();
    }

    void write(const std::filesystem::path& relative, const std::string& text) const {
        std::filesystem::create_directories((home / relative).parent_path());
        std::ofstream(home / relative, std::ios::binary) << text;
    }
#ifdef LUMIVANE_FAKE_AGENT
    // The stand-in tool as "claude" and "codex" in .local/bin.
    void installFakeTools() const {
        for (const char* name : {"claude", "codex"}) {
            const auto target = home / ".local" / "bin" / name;
            std::filesystem::copy_file(LUMIVANE_FAKE_AGENT, target, std::filesystem::copy_options::overwrite_existing);
            ::chmod(target.c_str(), 0755);
        }
    }
#endif
    // Claude Code and Codex registered with the tool server.
    void registerAgents() const {
        registerClaudeCode();
        write(".codex/config.toml", "[mcp_servers.lumivane]\ncommand = \"lumivane-mcp\"\n");
    }
    // Claude Code registered with the server at the port it asks for.
    void registerClaudeCode() const {
        write(".claude.json", nlohmann::json{{"mcpServers", {{"lumivane", {{"type", "http"}, {"url", "http://127.0.0.1:" + std::to_string(port) + "/mcp"}}}}}}.dump());
    }
    void configure(const nlohmann::json& config) const { write("fake-agent.json", config.dump()); }
    // What the stand-in tool recorded, one object per call.
    std::vector<nlohmann::json> calls() const {
        std::vector<nlohmann::json> found;
        std::ifstream in(home / "fake-calls.jsonl");
        for (std::string line; std::getline(in, line);) found.push_back(nlohmann::json::parse(line));
        return found;
    }
};

}  // namespace lumivane::testsupport
