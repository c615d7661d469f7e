// What the outside agents' tools and the local model send back: the agent's event stream on its standard
// output, the Codex tool's models cache, the sign-in status command's answer, and the local model's
// recipe.
#include <QProcessEnvironment>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "FuzzApplication.h"
#include "FuzzHome.h"
#include "FuzzTargets.h"
#include "agents/AgentConnect.h"
#include "agents/MCPServer.h"
#include "agents/MCPToolRegistry.h"
#include "assistant/AgentModels.h"
#include "assistant/LocalBrain.h"
#include "assistant/MagicState.h"
#include "assistant/session/MagicAgent.h"
#include "platform/prefs/Preferences.h"

namespace lumivane::fuzz {

namespace {

QByteArray qbytes(std::string_view bytes) { return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// A session of its own, in the fuzzers' home, that reads streams and never starts anything.
struct Session {
    std::unique_ptr<Preferences> preferences;
    MagicState magic;
    MCPToolRegistry tools;
    std::unique_ptr<MCPServer> server;
    std::unique_ptr<AgentConnect> connect;
    std::unique_ptr<MagicAgent> agent;

    Session() {
        const auto home = FuzzHome::path();
        ensureFuzzApplication();
        preferences = std::make_unique<Preferences>(home / "session-preferences.json");
        MCPServer::Options serverOptions;
        serverOptions.preferences = preferences.get();
        serverOptions.magicState = &magic;
        serverOptions.tools = &tools;
        serverOptions.arguments = std::vector<std::string>{"lumivane"};
        serverOptions.writesPortFile = false;
        server = std::make_unique<MCPServer>(std::move(serverOptions));
        AgentPaths paths;
        paths.home = home / "session-home";
        paths.agentFolder = home / "session-agents";
        paths.systemBinFolders.clear();
        paths.systemApplicationFolders.clear();
        AgentConnect::Options connectOptions;
        connectOptions.preferences = preferences.get();
        connectOptions.tools = &tools;
        connectOptions.paths = paths;
        connectOptions.arguments = std::vector<std::string>{"lumivane"};
        connectOptions.servingPort = [this] {
            const auto port = server->listeningPort();
            return AgentServingPort{port.value_or(MCPServer::defaultPort), port.has_value()};
        };
        connect = std::make_unique<AgentConnect>(std::move(connectOptions));
        MagicAgentOptions options;
        options.preferences = preferences.get();
        options.connect = connect.get();
        options.server = server.get();
        options.arguments = std::vector<std::string>{"lumivane"};
        options.logWriter = [](const std::string&) {};
        options.environment = QProcessEnvironment();
        options.workingFolder = home / "session-magic";
        options.show = MagicShowSeam{};
        options.armKill = [](std::function<void()>) {};
        options.armStatusLimit = [](std::function<void()>) {};
        options.requestAttention = [] {};
        agent = std::make_unique<MagicAgent>(std::move(options));
    }

    // The stream's outcome after these chunks.
    struct Read {
        QString lastMessage;
        std::optional<QString> failure;
        std::optional<QString> status;
        std::size_t pending;
    };
    Read read(MagicAgentKind kind, std::string_view bytes, std::size_t chunk) {
        agent->setAgent(kind);
        agent->setStatus(std::nullopt);
        agent->resetStream();
        for (std::size_t at = 0; at < bytes.size(); at += chunk)
            agent->takeOutput(qbytes(bytes.substr(at, chunk)), kind);
        return {agent->lastMessage(), agent->failure(), agent->status(), agent->pendingBytes()};
    }
};

Session& session() {
    static Session* made = new Session;  // lives as long as the process
    return *made;
}

}  // namespace

// The first byte picks the agent and how the rest is cut into chunks; the rest is the standard output.
// Read whole or in pieces, the stream comes to the same: lines are read when their line feed comes.
void agentStream(std::string_view bytes) {
    if (bytes.empty()) return;
    const unsigned char choice = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
    const MagicAgentKind kind = choice & 1 ? MagicAgentKind::chatgpt : MagicAgentKind::claude;
    const std::size_t chunk = 1 + (choice >> 1) * 13u;
    const Session::Read whole = session().read(kind, bytes, std::max<std::size_t>(bytes.size(), 1));
    const Session::Read pieces = session().read(kind, bytes, chunk);
    const char* reader = "agent stream";
    require(whole.lastMessage == pieces.lastMessage && whole.failure == pieces.failure && whole.status == pieces.status,
            reader, "the chunks a stream comes in change nothing");
    require(whole.pending == pieces.pending, reader, "what waits for its line feed is the same");
    const std::size_t afterLastLine = bytes.size() - std::min(bytes.size(), bytes.rfind('\n') + 1);
    require(whole.pending == (afterLastLine <= MagicAgent::lineLimit ? afterLastLine : 0), reader,
            "only the bytes after the last line feed wait");
    require(static_cast<std::size_t>(whole.lastMessage.size()) <= bytes.size(), reader, "the last words come from the stream");
}

// The Codex tool's "models_cache.json": what is offered is some of the four candidates, all four when
// the cache has no usable entry.
void codexModels(std::string_view bytes) {
    const std::filesystem::path home = FuzzHome::freshFolder("codex-home");
    std::filesystem::create_directories(home / ".codex");
    std::ofstream(home / ".codex" / "models_cache.json", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const AgentModels::CodexModels models = AgentModels::readCodexModels(home);
    const auto options = AgentModels::modelOptions(MagicAgentKind::chatgpt, home);
    const char* reader = "codex models cache";
    require(options.size() <= 4, reader, "no more than the four candidates are offered");
    if (models.empty()) require(options.size() == 4, reader, "without entries every candidate is offered");
    for (const AgentModels::Option& option : options) {
        require(models.empty() || models.contains(option.id), reader, "a cache with entries offers only what it lists");
        require(std::find(option.efforts.begin(), option.efforts.end(), "ultra") == option.efforts.end(), reader,
                "\"ultra\" is never offered");
    }
}

// The sign-in status command's answer, as Claude Code's JSON and as Codex's sentence.
void signInStatus(std::string_view bytes) {
    const QString output = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (MagicAgent::claudeSignedIn(output))
        require(output.contains(QStringLiteral("loggedIn")), "sign-in status", "signed in only with \"loggedIn\"");
    for (const std::optional<int> exitCode : {std::optional<int>(), std::optional<int>(0), std::optional<int>(1)})
        if (MagicAgent::codexSignedIn(output, exitCode)) {
            require(!output.contains(QStringLiteral("not logged in"), Qt::CaseInsensitive), "sign-in status",
                    "never signed in when it says it is not");
            require(exitCode == 0 || output.contains(QStringLiteral("logged in"), Qt::CaseInsensitive), "sign-in status",
                    "without a clean exit, signed in only when it says so");
        }
}

// The local model's answer, read into its seven settings.
void localRecipe(std::string_view bytes) {
    const std::optional<LocalBrain::Answer> answer = LocalBrain::answerFrom(bytes);
    if (!answer) return;
    const char* reader = "local recipe";
    require(answer->seconds >= 0 && answer->seconds <= 900, reader, "the seconds are kept to 0…900");
    require(answer->mediaAction == "unchanged" || answer->mediaAction == "only" || answer->mediaAction == "remove",
            reader, "the media action is one of the three");
    const auto& schema = LocalBrain::answerSchema();
    const auto& looks = schema["properties"]["look"]["enum"];
    require(std::find(looks.begin(), looks.end(), answer->look) != looks.end(), reader, "the look is one of the guide's");
}

}  // namespace lumivane::fuzz
