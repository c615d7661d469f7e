/*
 * Runs the agent connection through a throwaway home folder: Codex is connected and disconnected
 * over a prepared configuration, the Claude extension is built and unpacked, and its launcher is
 * then started against the listening server. The set-up steps come first because the launcher that
 * is probed comes out of the unpacked extension. Each step fills one flag of the checks, and the
 * group passes only when all of them hold. An error during set-up ends the group before the server
 * starts listening.
 */
#include "selfcheck/groups/AgentConnectGroup.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <set>
#include <vector>

#include "agents/AgentConnect.h"
#include "agents/MCPServer.h"
#include "model/Utf8.h"
#include "platform/files/AtomicFile.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/kit/Probes.h"
#include "selfcheck/kit/ToolCalls.h"

namespace lumivane {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The old lumivane entry has a table and a subtable and stands between two foreign tables, so
// replacing it must drop both parts and keep the neighbours. The last line has no newline: a
// header appended straight after it would not begin a line, and headerLines would miss it.
const std::string agentConnectCodexFixture =
    "model = \"x\"\n"
    "\n"
    "[mcp_servers.other]\n"
    "command = \"other\"\n"
    "\n"
    "[mcp_servers.lumivane]\n"
    "command = \"old\"\n"
    "\n"
    "[mcp_servers.lumivane.env]\n"
    "A = \"1\"\n"
    "\n"
    "[features]\n"
    "js_repl = false";

namespace {

constexpr std::size_t kLargestText = 16 * 1024 * 1024;

// Codex's configuration as text, for the checks after connect and disconnect.
Result<std::string> readConfig(const fs::path& file) {
    auto text = readWholeFile(file, kLargestText);
    if (!text) return text.error();
    if (!isUTF8(*text)) return makeError(ErrorKind::badInput, file.string() + " isn't UTF-8 text.");
    return std::move(*text);
}

bool holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The lines that begin with "[", as they stand.
std::vector<std::string> headerLines(const std::string& text) {
    std::vector<std::string> headers;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further newline, find gives npos and min makes that the text's end, so an
        // unfinished last line counts too. In "a\n[b]" the second line runs from 2 to 5; start
        // then becomes 6 and the loop ends.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        // The length test skips empty lines and keeps text[start] inside the text.
        if (end > start && text[start] == '[') headers.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return headers;
}

bool codexConnectedOverFixture(const AgentConnect& connect, const std::string& text) {
    // The order is part of the check: the new lumivane table must come after the tables that were
    // kept. The exact comparison also fails on a leftover "[mcp_servers.lumivane.env]" or a second
    // lumivane table.
    const std::vector<std::string> expected{"[mcp_servers.other]", "[features]", "[mcp_servers.lumivane]"};
    return connect.codexConnected() && holds(text, "command = \"other\"") && holds(text, "js_repl = false") &&
           !holds(text, "\"old\"") && !holds(text, "A = \"1\"") && headerLines(text) == expected;
}

// Unpacks the bundle into the folder with the archive tool and waits for it; an error only when the tool
// cannot be started (its exit status is not looked at: what it left out shows in the checks).
Result<void> unpack(const fs::path& unzip, const fs::path& bundle, const fs::path& folder) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.setStandardOutputFile(QProcess::nullDevice());
    // The "o" in "-qo" overwrites without asking, so files already in the folder don't make the
    // tool stop for an answer.
    tool.start(QString::fromStdString(unzip.string()),
               {"-qo", QString::fromStdString(bundle.string()), "-d", QString::fromStdString(folder.string())});
    if (!tool.waitForStarted(-1))
        return makeError(ErrorKind::failed,
                         "Couldn't run " + unzip.string() + ": " + tool.errorString().toStdString() + ".");
    // -1 means no time limit: the caller is held until the tool ends.
    tool.waitForFinished(-1);
    return {};
}

bool isString(const Json& object, const char* key, std::string_view value) {
    const auto found = object.find(key);
    // The type is tested before get_ref, which throws on a value that isn't a string. A missing
    // key or another type is simply no match.
    return found != object.end() && found->is_string() && found->get_ref<const std::string&>() == value;
}

bool extensionIsComplete(const fs::path& unzipped, std::size_t toolCount) {
    auto manifestBytes = readWholeFile(unzipped / "manifest.json", kLargestText);
    // A manifest that can't be read becomes an empty object, so the lookups below find nothing and
    // the check comes out false instead of throwing.
    const Json manifest =
        jsonDictionaryOrNil(manifestBytes ? std::optional<std::string>(std::move(*manifestBytes)) : std::nullopt)
            .value_or(Json::object());
    const auto server = manifest.find("server");
    const bool serverIsBinary = server != manifest.end() && server->is_object() && isString(*server, "type", "binary");
    const auto tools = manifest.find("tools");
    const fs::path launcher = unzipped / "server" / "lumivane-mcp";
    auto launcherText = readWholeFile(launcher, kLargestText);
    std::error_code error;
    // The order of the conditions matters: tools is compared with end() before it is dereferenced,
    // and launcherText is tested before its text is searched.
    return isString(manifest, "name", "lumivane") && isString(manifest, "manifest_version", "0.3") &&
           serverIsBinary && tools != manifest.end() && tools->is_array() && tools->size() == toolCount &&
           launcherText && holds(*launcherText, "--mcp") && AgentPaths::isExecutableFile(launcher) &&
           fs::exists(unzipped / "icon.png", error);
}

// Copies the ids, so that a set taken before the probe stays as it was while the server's own
// clients change.
std::set<std::string> clientIDs(const MCPServer& server) {
    std::set<std::string> ids;
    for (const auto& [id, client] : server.clients()) ids.insert(id);
    return ids;
}

// The test home as every run starts it: a fresh folder holding the Codex fixture. Failures are not
// looked at here: a home that can't be written fails the first step that needs it.
void prepareTestHome(const fs::path& home) {
    std::error_code ignored;
    // This also takes away the "unzipped" folder of an earlier run, so old files there don't
    // satisfy the extension check.
    fs::remove_all(home, ignored);
    fs::create_directories(home / ".codex", ignored);
    (void)writeFileAtomically(home / ".codex" / "config.toml", agentConnectCodexFixture);
}

}  // namespace

fs::path agentConnectHome(const fs::path& outDir) { return outDir / "connect-home"; }

fs::path agentConnectUnzipped(const fs::path& home) { return home / "unzipped"; }

// A step that returns an error ends the checks with that error, whereas a wrong outcome only makes
// its flag false and the next step still runs. The launcher flag is left to the caller, which has
// the server.
Result<AgentConnectChecks> checkAgentSetUp(AgentConnect& connect, const fs::path& home, std::size_t toolCount,
                                           const fs::path& unzip) {
    AgentConnectChecks c;
    if (auto connected = connect.connectCodex(); !connected) return connected.error();
    auto text = readConfig(connect.paths.codexConfig());
    if (!text) return text.error();
    // Judged before disconnecting, because the text is read again from the same path afterwards.
    c.codex = codexConnectedOverFixture(connect, *text);

    if (auto disconnected = connect.disconnectCodex(); !disconnected) return disconnected.error();
    text = readConfig(connect.paths.codexConfig());
    if (!text) return text.error();
    c.off = !connect.codexConnected() && holds(*text, "[mcp_servers.other]") && holds(*text, "[features]");

    // Looked for after both changes, so the backup must still be there once Codex is disconnected.
    std::error_code error;
    c.backup = fs::exists(connect.paths.codexBackup(), error);

    auto bundle = connect.makeClaudeExtension();
    if (!bundle) return bundle.error();
    const fs::path unzipped = agentConnectUnzipped(home);
    if (auto unpacked = unpack(unzip, *bundle, unzipped); !unpacked) return unpacked.error();
    c.claude = extensionIsComplete(unzipped, toolCount);
    return c;
}

// Both signs are needed: the quoted name in the output doesn't show that this server was reached,
// and a new client doesn't show that an answer came back.
bool launcherReachedServer(const std::optional<std::string>& output, bool serverTookClient) {
    return output && holds(*output, "\"lumivane\"") && serverTookClient;
}

bool agentConnectPasses(const AgentConnectChecks& c) { return c.codex && c.off && c.backup && c.claude && c.launcher; }

std::string agentConnectLine(const AgentConnectChecks& c) {
    return "AGENT CONNECT " + ReportText::verdict(agentConnectPasses(c)) + " " +
           ReportText::checks({{"codex", c.codex},
                               {"off", c.off},
                               {"backup", c.backup},
                               {"claude", c.claude},
                               {"launcher", c.launcher}});
}

void runAgentConnectGroup(SelfTestRun& run) { runAgentConnectGroupOn(run, AgentConnectSetUp{}); }

void runAgentConnectGroupOn(SelfTestRun& run, const AgentConnectSetUp& setUp) {
    const fs::path home = agentConnectHome(run.outDir());
    prepareTestHome(home);

    MCPServer& server = setUp.server ? *setUp.server : MCPServer::shared();
    AgentConnectOptions options;
    options.preferences = setUp.preferences;
    options.tools = setUp.tools;
    AgentPaths paths;
    paths.home = home;
    paths.agentFolder = home / ".local" / "share" / "Lumivane" / "Agents";
    options.paths = paths;
    AgentConnect connect(std::move(options));
    connect.openInClaude = false;
    connect.executable = run.services().programFile;

    // The expected count comes from the same server that is probed later, so the manifest must
    // list as many tools as that server has.
    auto checks = checkAgentSetUp(connect, home, server.tools().list().size(), setUp.unzip);
    if (!checks) {
        run.report("AGENT CONNECT FAIL " + checks.error().message, false);
        return;
    }

    // The run's own port, never the usual one: the port file of the run's home leads the bridge here.
    server.startListener(0);
    (setUp.pause ? setUp.pause : run.limits().pause)(agentConnectPause);
    // Taken after the pause and right before the probe, so a client that joined earlier isn't
    // credited to the launcher.
    const std::set<std::string> before = clientIDs(server);
    const fs::path launcher = agentConnectUnzipped(home) / "server" / "lumivane-mcp";
    const std::optional<std::string> output = setUp.probe ? setUp.probe(launcher) : launcherProbe(launcher);
    const std::set<std::string> after = clientIDs(server);
    // Compares ids, not counts: going from {a, b} to {b, c} leaves two clients, yet c is new and
    // counts.
    const bool tookClient = std::any_of(after.begin(), after.end(), [&](const std::string& id) { return !before.contains(id); });
    checks->launcher = launcherReachedServer(output, tookClient);
    run.report(agentConnectLine(*checks), agentConnectPasses(*checks));
}

}  // namespace lumivane
