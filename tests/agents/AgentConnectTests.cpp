// Setting up Codex, the Claude app and Claude Code, with `home` in a folder of the test's own.
#include <gtest/gtest.h>

#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "ServerTestSupport.h"
#include "agents/AgentConnect.h"
#include "agents/CodexConfig.h"
#include "agents/MCPPortFile.h"
#include "agents/MCPServer.h"
#include "platform/files/AppPaths.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using Kind = AgentConnect::State::Kind;

struct Home {
    TempFolder folder;
    Preferences preferences{folder / "preferences.json"};
    MCPToolRegistry tools;
    // Where outside apps reach the tool server, as the connections see it.
    AgentServingPort serving{MCPServer::defaultPort, false};
    std::unique_ptr<AgentConnect> connect;

    Home() {
        AgentPaths paths;
        paths.home = folder / "home";
        paths.agentFolder = folder / "Agents";
        paths.systemBinFolders.clear();
        paths.systemApplicationFolders.clear();
        fs::create_directories(paths.home);
        AgentConnect::Options options;
        options.preferences = &preferences;
        options.tools = &tools;
        options.paths = paths;
        options.arguments = std::vector<std::string>{"lumivane"};
        options.servingPort = [this] { return serving; };
        connect = std::make_unique<AgentConnect>(options);
        connect->executable = "/opt/lumivane/bin/lumivane";
    }
    const AgentPaths& paths() const { return connect->paths; }
    Kind kind(AgentApp app) { return connect->state(app).kind; }
    void executable(const fs::path& path, const std::string& script) {
        fs::create_directories(path.parent_path());
        putFile(path, "#!/bin/sh\n" + script);
        ::chmod(path.c_str(), 0755);
    }
};

const std::string kCodexExample =
    "model = \"o3\"\n"
    "\n"
    "[mcp_servers.other]\n"
    "command = \"other-server\"\n"
    "\n"
    "[mcp_servers.lumivane]\n"
    "command = \"/old/lumivane\"\n"
    "\n"
    "[mcp_servers.lumivane.env]\n"
    "KEY = \"value\"\n"
    "\n"
    "[features]\n"
    "js_repl = false\n";

std::string crlf(const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST(AgentConnect, ConnectingCodexReplacesTheOldSectionKeepsABackupAndDisconnectingCutsItOut) {
    const std::string quoted = [] {
        std::string s = kCodexExample;
        s.replace(s.find("[mcp_servers.lumivane]"), 22, "[mcp_servers.\"lumivane\"]  # ours");
        return s;
    }();
    for (const std::string& original : {kCodexExample, crlf(kCodexExample), quoted}) {
        Home h;
        fs::create_directories(h.paths().codexFolder());
        putFile(h.paths().codexConfig(), original);
        ASSERT_TRUE(h.connect->connectCodex());
        const std::string text = contentsOf(h.paths().codexConfig());
        const std::string lf = original.find('\r') != std::string::npos ? "\r" : "";
        const std::string expected = "model = \"o3\"" + lf + "\n" + lf + "\n[mcp_servers.other]" + lf +
                                     "\ncommand = \"other-server\"" + lf + "\n" + lf + "\n[features]" + lf +
                                     "\njs_repl = false" + lf + "\n\n" + CodexConfig::section(h.paths().launcher());
        EXPECT_EQ(text, expected);
        EXPECT_EQ(contentsOf(h.paths().codexBackup()), original);
        EXPECT_TRUE(h.connect->codexConnected());
        EXPECT_EQ(h.kind(AgentApp::chatgpt), Kind::connected);
        EXPECT_EQ(contentsOf(h.paths().launcher()), AgentConnect::launcherScript("/opt/lumivane/bin/lumivane", "codex"));

        ASSERT_TRUE(h.connect->connectCodex());  // a second connect replaces, and leaves the backup
        EXPECT_EQ(contentsOf(h.paths().codexConfig()), expected);
        EXPECT_EQ(contentsOf(h.paths().codexBackup()), original);

        ASSERT_TRUE(h.connect->disconnectCodex());
        EXPECT_FALSE(h.connect->codexConnected());
        EXPECT_TRUE(contentsOf(h.paths().codexConfig()).ends_with("js_repl = false" + lf + "\n"));
        EXPECT_EQ(h.kind(AgentApp::chatgpt), Kind::ready) << "the .codex folder is there";
    }
}

TEST(AgentConnect, ANewOrEmptyCodexConfigGetsTheSectionAloneAndNoBackup) {
    for (const bool empty : {false, true}) {
        Home h;
        if (empty) {
            fs::create_directories(h.paths().codexFolder());
            putFile(h.paths().codexConfig(), "");
        }
        EXPECT_EQ(h.kind(AgentApp::chatgpt), empty ? Kind::ready : Kind::missing);
        ASSERT_TRUE(h.connect->connectCodex());
        EXPECT_EQ(contentsOf(h.paths().codexConfig()), CodexConfig::section(h.paths().launcher()));
        EXPECT_FALSE(fs::exists(h.paths().codexBackup()));
    }
}

TEST(AgentConnect, ACodexConfigThatIsNotUTF8IsLeftByteForByte) {
    Home h;
    fs::create_directories(h.paths().codexFolder());
    const std::string bytes = "model = \"\xff\xfe\"\n[mcp_servers.lumivane]\ncommand = \"x\"\n";
    putFile(h.paths().codexConfig(), bytes);
    const auto connected = h.connect->connectCodex();
    ASSERT_FALSE(connected);
    EXPECT_NE(connected.error().message.find("left alone"), std::string::npos);
    EXPECT_FALSE(h.connect->disconnectCodex());
    EXPECT_EQ(contentsOf(h.paths().codexConfig()), bytes);
    EXPECT_FALSE(fs::exists(h.paths().codexBackup()));

    h.connect->connect(AgentApp::chatgpt);
    EXPECT_EQ(h.connect->states().at(AgentApp::chatgpt).kind, Kind::failed);
}

TEST(AgentConnect, ALauncherPathThatIsNotUTF8IsRefusedAndCodexsConfigIsLeftAsItWas) {
    // The program's files under a folder whose name holds a byte that isn't UTF-8 (as LUMIVANE_HOME gives it).
    for (const bool existing : {true, false}) {
        Home h;
        h.connect->paths.agentFolder = h.folder / "data\xff" / "Lumivane" / "Agents";
        const std::string bytes = "model = \"o3\"\n\n[mcp_servers.other]\ncommand = \"other-server\"\n";
        if (existing) {
            fs::create_directories(h.paths().codexFolder());
            putFile(h.paths().codexConfig(), bytes);
        }
        h.connect->connect(AgentApp::chatgpt);
        const AgentConnect::State state = h.connect->states().at(AgentApp::chatgpt);
        ASSERT_EQ(state.kind, Kind::failed);
        EXPECT_EQ(state.message, "The name of the folder \u201C" + (h.folder / "data\uFFFD/Lumivane/Agents").string() +
                                     "\u201D isn't UTF-8 text, which Codex's config.toml can't hold, so that file was "
                                     "left as it was; keep Lumivane's files in a folder whose name is, then try again.");
        if (existing)
            EXPECT_EQ(contentsOf(h.paths().codexConfig()), bytes);
        else
            EXPECT_FALSE(fs::exists(h.paths().codexConfig()));
        EXPECT_FALSE(fs::exists(h.paths().codexBackup()));
        EXPECT_FALSE(fs::exists(h.paths().launcher()));
        EXPECT_FALSE(h.connect->codexConnected());
    }
}

TEST(AgentConnect, SectionRemovalKnowsEveryFormAndRefusesWhatItCannotCut) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> rest;  // none: refused
    };
    const std::vector<Case> cases{
        {"top-level dotted keys", "a = 1\nmcp_servers.lumivane.command = \"x\"\nmcp_servers.lumivane.args = [\n  \"y\",\n]\nb = 2\n",
         "a = 1\nb = 2"},
        {"keys in the servers table", "[mcp_servers]\nother.command = \"o\"\nlumivane.command = \"x\"\n\"lumivane\".args = [\"[y]\"]\n",
         "[mcp_servers]\nother.command = \"o\""},
        {"an array of tables", "[[mcp_servers.lumivane]]\ncommand = \"x\"\n[tools]\nx = 1\n", "[tools]\nx = 1"},
        {"a header inside a multi-line string stays", "note = \"\"\"\n[mcp_servers.lumivane]\n\"\"\"\n",
         "note = \"\"\"\n[mcp_servers.lumivane]\n\"\"\""},
        {"a section at the end", "x = 1\n\n[mcp_servers.lumivane]\ncommand = \"x\"\n\n\n", "x = 1"},
        {"nothing of ours", "x = 1\n", "x = 1"},
        {"an inline table", "mcp_servers = { lumivane = { command = \"x\" } }\n", std::nullopt},
        {"an inline table over lines", "[mcp_servers]\nall = 1\nmcp = {\n lumivane = 1 }\n", "[mcp_servers]\nall = 1\nmcp = {\n lumivane = 1 }"},
        {"a servers table in one line", "[x]\nmcp_servers = {\n  lumivane = {} }\n", "[x]\nmcp_servers = {\n  lumivane = {} }"},
        {"a top-level inline servers table over lines", "mcp_servers = {\n  lumivane = {} }\n", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto rest = CodexConfig::removeSection(c.text);
        if (!c.rest) {
            EXPECT_FALSE(rest) << c.what;
            continue;
        }
        ASSERT_TRUE(rest) << c.what;
        EXPECT_EQ(*rest, *c.rest) << c.what;
    }
    EXPECT_TRUE(CodexConfig::isConnected("x = 1\r\n\t[mcp_servers.lumivane]\r\n"));
    EXPECT_FALSE(CodexConfig::isConnected("[mcp_servers.lumivane] # comment\n"));
    EXPECT_EQ(CodexConfig::tomlString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
}

TEST(AgentConnect, TheLauncherEscapesItsPathAndRunsTheBridge) {
    EXPECT_EQ(AgentConnect::launcherScript("/home/o'neil/lumivane", "codex"),
              "#!/bin/sh\n"
              "# Starts Lumivane's connection for AI apps (Claude, ChatGPT's Codex).\n"
              "app='/home/o'\\''neil/lumivane'\n"
              "[ -x \"$app\" ] || app=/usr/local/bin/lumivane\n"
              "[ -x \"$app\" ] || app=/usr/bin/lumivane\n"
              "exec \"$app\" --mcp --from codex\n");
    EXPECT_TRUE(AgentConnect::launcherScript("", "").ends_with("app='/usr/bin/lumivane'\n[ -x \"$app\" ] || app=/usr/local/bin/lumivane\n"
                                                               "[ -x \"$app\" ] || app=/usr/bin/lumivane\nexec \"$app\" --mcp\n"));
    EXPECT_EQ(CodexConfig::section("/a \"b\"\\c/lumivane-mcp"),
              "[mcp_servers.lumivane]\ncommand = \"/bin/sh\"\nargs = [\"/a \\\"b\\\"\\\\c/lumivane-mcp\"]\n"
              "env_vars = [\"DISPLAY\", \"WAYLAND_DISPLAY\", \"XAUTHORITY\", \"XDG_SESSION_TYPE\", \"XDG_CURRENT_DESKTOP\", "
              "\"XDG_RUNTIME_DIR\", \"DBUS_SESSION_BUS_ADDRESS\", \"XDG_CONFIG_HOME\", \"XDG_DATA_HOME\", \"LUMIVANE_HOME\"]\n"
              "startup_timeout_sec = 30\ntool_timeout_sec = 300\n");

    // The launcher starts the real program in bridge mode, which answers initialize by itself here.
    Home h;
    h.connect->executable = LUMIVANE_EXECUTABLE;
    const auto launcher = h.connect->writeLauncher(h.folder / "launch", "codex");
    ASSERT_TRUE(launcher);
    struct stat info {};
    ::stat(launcher->c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    std::uint16_t free = 0;
    {
        ServerFixture probe;
        free = probe.port();
    }
    ASSERT_TRUE(MCPPortFile::write({free, ::getpid()}));
    QProcess shell;
    shell.start("/bin/sh", {QString::fromStdString(launcher->string())});
    ASSERT_TRUE(shell.waitForStarted());
    shell.write(QByteArray::fromStdString(rpc(1, "initialize") + "\n"));
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(300000));
    const auto answer = nlohmann::json::parse(shell.readAllStandardOutput().toStdString(), nullptr, false);
    EXPECT_EQ(answer["result"]["serverInfo"]["name"], "lumivane");
    std::error_code ignored;
    fs::remove(MCPPortFile::file(), ignored);
}

// The names of a section's "env_vars" list, as Codex reads them.
std::vector<std::string> passedNames(const std::string& config) {
    std::vector<std::string> names;
    std::istringstream lines(config);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("env_vars = [")) continue;
        for (std::size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open)) {
            const std::size_t close = line.find('"', open + 1);
            names.push_back(line.substr(open + 1, close - open - 1));
            open = close + 1;
        }
    }
    return names;
}

// Codex starts the launcher with HOME, LANG, PATH, SHELL and TERM, and the variables its section names.
// The desktop this stands for keeps the program's files elsewhere than in the home folder (LUMIVANE_HOME,
// or XDG_DATA_HOME): the section passes that on, so the bridge finds the port and the key where the
// program left them and reaches the running program.
TEST(AgentConnect, UnderCodexsEnvironmentTheSectionLetsTheBridgeFindTheProgram) {
    ServerFixture f;
    f.tools.add({{"name", "where"}}, [](MCPToolCall) -> Task<MCPToolOutcome> {
        co_return MCPContent{MCPToolRegistry::text("in the running program")};
    });
    const fs::path ownData = AppPaths::applicationSupportFolder();
    const fs::path otherData = f.folder / "xdg-data";
    for (const bool byLumivaneHome : {true, false}) {
        SCOPED_TRACE(byLumivaneHome ? "LUMIVANE_HOME" : "XDG_DATA_HOME");
        Home h;
        h.connect->executable = LUMIVANE_EXECUTABLE;
        ASSERT_TRUE(h.connect->connectCodex());
        const std::vector<std::string> passed = passedNames(contentsOf(h.paths().codexConfig()));

        // The session's variables, as the desktop set them.
        const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
        QProcessEnvironment desktop;
        if (byLumivaneHome) {
            desktop.insert("LUMIVANE_HOME", mine.value("LUMIVANE_HOME"));
            ASSERT_TRUE(MCPPortFile::write({f.port(), ::getpid()}));
        } else {
            const fs::path agents = otherData / "Lumivane" / "Agents";
            fs::create_directories(agents);
            fs::permissions(agents, fs::perms::owner_all);
            putFile(agents / "mcp-port", std::to_string(f.port()) + " " + std::to_string(::getpid()) + "\n");
            putFile(agents / "mcp-token", contentsOf(ownData / "Agents" / "mcp-token"));
            desktop.insert("XDG_DATA_HOME", QString::fromStdString(otherData.string()));
        }
        QProcessEnvironment codex;
        codex.insert("HOME", QString::fromStdString(h.paths().home.string()));
        for (const char* name : {"LANG", "PATH", "SHELL", "TERM"})
            if (mine.contains(name)) codex.insert(name, mine.value(name));
        for (const auto& name : passed)
            if (desktop.contains(QString::fromStdString(name)))
                codex.insert(QString::fromStdString(name), desktop.value(QString::fromStdString(name)));

        QProcess shell;
        shell.setProcessEnvironment(codex);
        shell.start("/bin/sh", {QString::fromStdString(h.paths().launcher().string())});
        ASSERT_TRUE(shell.waitForStarted());
        shell.write(QByteArray::fromStdString(rpc(1, "initialize") + "\n" + toolCall(2, "where") + "\n"));
        shell.closeWriteChannel();
        spinUntil([&] { return shell.state() == QProcess::NotRunning; }, 300000, 5);
        const QList<QByteArray> lines = shell.readAllStandardOutput().trimmed().split('\n');
        ASSERT_EQ(lines.size(), 2);
        const auto answer = nlohmann::json::parse(lines[1].toStdString(), nullptr, false);
        EXPECT_EQ(answer["result"]["content"][0]["text"], "in the running program") << lines[1].toStdString();
        std::error_code ignored;
        fs::remove(MCPPortFile::file(), ignored);
    }
}

TEST(AgentConnect, TheClaudeExtensionBundleHoldsItsManifestAndLauncher) {
    Home h;
    h.tools.add({{"name", "get_project"}, {"description", "Reads the timeline. Then more."}},
                [](MCPToolCall) -> Task<MCPToolOutcome> { co_return MCPContent{}; });
    h.tools.add({{"name", "ping_tool"}}, [](MCPToolCall) -> Task<MCPToolOutcome> { co_return MCPContent{}; });
    const auto bundle = h.connect->makeClaudeExtension();
    ASSERT_TRUE(bundle) << bundle.error().message;
    QProcess unzip;
    unzip.start("/usr/bin/unzip", {"-p", QString::fromStdString(bundle->string()), "manifest.json"});
    ASSERT_TRUE(unzip.waitForFinished(300000));
    const auto manifest = nlohmann::json::parse(unzip.readAllStandardOutput().toStdString(), nullptr, false);
    ASSERT_TRUE(manifest.is_object());
    EXPECT_EQ(manifest["name"], "lumivane");
    EXPECT_EQ(manifest["compatibility"]["platforms"], nlohmann::json::array({"linux"}));
    EXPECT_EQ(manifest["version"], "1.0.0");
    EXPECT_EQ(manifest["server"]["mcp_config"]["args"][0], "${__dirname}/server/lumivane-mcp");
    EXPECT_EQ(manifest["tools"], (nlohmann::json{{{"description", "Reads the timeline."}, {"name", "get_project"}},
                                                  {{"description", "."}, {"name", "ping_tool"}}}));
    EXPECT_NE(manifest["long_description"].get<std::string>().find("on your computer"), std::string::npos);
    EXPECT_FALSE(manifest.contains("icon")) << "no application icon here";
    EXPECT_EQ(contentsOf(h.paths().extensionFolder() / "server" / "lumivane-mcp"),
              AgentConnect::launcherScript("/opt/lumivane/bin/lumivane", "claude-app"));

    QProcess list;
    list.start("/usr/bin/unzip", {"-Z1", QString::fromStdString(bundle->string())});
    ASSERT_TRUE(list.waitForFinished(300000));
    const QString names = list.readAllStandardOutput();
    EXPECT_TRUE(names.contains("manifest.json") && names.contains("server/lumivane-mcp")) << names.toStdString();

    EXPECT_EQ(h.kind(AgentApp::claude), Kind::missing);
    h.connect->openInClaude = true;
    EXPECT_EQ(h.connect->installInClaude().error().message, "The Claude app isn't on this computer.");
    EXPECT_TRUE(fs::exists(*bundle)) << "the built bundle stays";
}

TEST(AgentConnect, ManifestVersionsAndTools) {
    const std::vector<std::pair<std::string, std::string>> versions{
        {"1.0", "1.0.0"}, {"2.1.3.4", "2.1.3"}, {"1.2b3", "1.0.0"}, {"", "0.0.0"}, {"3..4", "3.4.0"}, {"+1.-2", "+1.-2.0"}};
    for (const auto& [given, made] : versions) EXPECT_EQ(AgentConnect::manifestVersion(given), made) << given;
    EXPECT_FALSE(AgentConnect::manifestTool({{"name", 3}}));
    EXPECT_EQ((*AgentConnect::manifestTool({{"name", "a"}, {"description", "One. Two."}}))["description"], "One.");
    EXPECT_EQ((*AgentConnect::manifestTool({{"name", "a"}, {"description", "No stop"}}))["description"], "No stop.");
}

// A stand-in for Claude Code's "claude mcp add" and "claude mcp remove" in user scope, which keeps its
// registration in ~/.claude.json as the real tool does and refuses, as it does, to add a server twice.
// Every call's arguments go on one line of "calls", separated by "|".
void installClaudeCode(Home& h) {
    const std::string config = (h.paths().home / ".claude.json").string();
    h.executable(h.paths().home / ".local" / "bin" / "claude",
                 "printf '%s|' \"$@\" >> '" + (h.folder / "calls").string() + "'\necho >> '" + (h.folder / "calls").string() +
                     "'\n"
                     "config='" + config + "'\n"
                     "case \"$2\" in\n"
                     "add)\n"
                     "  if grep -q lumivane \"$config\" 2>/dev/null; then echo 'MCP server lumivane already exists in user config' >&2; exit 1; fi\n"
                     "  printf '{\"mcpServers\":{\"lumivane\":{\"type\":\"http\",\"url\":\"%s\",\"headers\":{\"Authorization\":\"%s\"}}}}' "
                     "\"$8\" \"${10#Authorization: }\" > \"$config\"\n"
                     "  echo \"Added HTTP MCP server lumivane with URL: $8 to user config\";;\n"
                     "remove)\n"
                     "  if ! grep -q lumivane \"$config\" 2>/dev/null; then echo 'No user-scoped MCP server found with name: lumivane' >&2; exit 1; fi\n"
                     "  printf '{\"mcpServers\":{}}' > \"$config\"\n"
                     "  echo 'Removed MCP server \"lumivane\" from user config';;\n"
                     "esac\n");
}

std::vector<std::string> claudeCalls(const Home& h) {
    std::vector<std::string> calls;
    std::istringstream lines(contentsOf(h.folder / "calls"));
    for (std::string line; std::getline(lines, line);) calls.push_back(line);
    return calls;
}

std::string addCall(std::uint16_t port) {
    return "mcp|add|--scope|user|--transport|http|lumivane|http://127.0.0.1:" + std::to_string(port) +
           "/mcp|--header|Authorization: Bearer " + MCPAccessKey::read().value_or("?") + "|";
}

const std::string kRemoveCall = "mcp|remove|--scope|user|lumivane|";

void waitWhileWorking(Home& h) {
    ASSERT_TRUE(spinUntil([&] { return h.connect->states().at(AgentApp::claudeCode).kind != Kind::working; }, 60000));
}

// Claude Code is registered at the address the server really listens on: 47920 was taken, so it listens
// on another port; a registration at 47920 would not reach it.
TEST(AgentConnect, ClaudeCodeIsRegisteredAtTheServersPortWithTheKeyAndItsFirstErrorLineIsShown) {
    Home h;
    h.serving = {51234, true};
    const fs::path claude = h.paths().home / ".local" / "bin" / "claude";
    EXPECT_EQ(h.kind(AgentApp::claudeCode), Kind::missing);
    installClaudeCode(h);
    h.connect->refresh();
    EXPECT_EQ(h.connect->states().at(AgentApp::claudeCode).kind, Kind::ready);

    h.connect->connect(AgentApp::claudeCode);
    EXPECT_EQ(h.connect->states().at(AgentApp::claudeCode).kind, Kind::working);
    h.connect->connect(AgentApp::claudeCode);  // refused while working
    waitWhileWorking(h);
    EXPECT_EQ(h.connect->states().at(AgentApp::claudeCode).kind, Kind::connected);
    EXPECT_EQ(claudeCalls(h), std::vector<std::string>{addCall(51234)});
    EXPECT_EQ(h.connect->claudeCodeRegisteredURL(), "http://127.0.0.1:51234/mcp");

    // Connecting again takes the earlier registration out first: Claude Code refuses to add it twice.
    h.connect->connect(AgentApp::claudeCode);
    waitWhileWorking(h);
    EXPECT_EQ(h.connect->states().at(AgentApp::claudeCode).kind, Kind::connected);
    EXPECT_EQ(claudeCalls(h), (std::vector<std::string>{addCall(51234), kRemoveCall, addCall(51234)}));

    h.executable(claude, "echo\necho 'Error: no such server'\necho 'second line'\nexit 1\n");
    h.connect->disconnect(AgentApp::claudeCode);
    ASSERT_TRUE(spinUntil([&] { return h.connect->states().at(AgentApp::claudeCode).kind != Kind::working; }, 60000));
    EXPECT_EQ(h.connect->states().at(AgentApp::claudeCode), AgentConnect::State::failed("Error: no such server"));

    // A tool that goes on writing: only its start is kept (what comes 8 MB later, not UTF-8, is never
    // looked at), and the cut through a two-byte character leaves the error line readable.
    h.executable(claude, "echo 'Error: flooded'\nhead -c 4000000 /dev/zero | tr '\\0' 'x' | sed 's/x/\xc3\xa9/g'\n"
                         "printf '\\377'\nexit 1\n");
    h.connect->disconnect(AgentApp::claudeCode);
    ASSERT_TRUE(spinUntil([&] { return h.connect->states().at(AgentApp::claudeCode).kind != Kind::working; }, 60000));
    EXPECT_EQ(h.connect->states().at(AgentApp::claudeCode), AgentConnect::State::failed("Error: flooded"));

    h.executable(claude, "exit 3\n");
    h.connect->disconnect(AgentApp::claudeCode);
    ASSERT_TRUE(spinUntil([&] { return h.connect->states().at(AgentApp::claudeCode).kind != Kind::working; }, 60000));
    EXPECT_EQ(h.connect->states().at(AgentApp::claudeCode),
              AgentConnect::State::failed("Claude Code couldn't make the change."));
}

// npm installs its tools wherever its prefix is (nvm's folder, ~/.npm-global, /opt/…): they are found on
// PATH first, ahead of the usual places, and a "codex" found there makes ChatGPT installed before Codex
// has made its ".codex" folder.
TEST(AgentConnect, TheToolsAreLookedForOnThePathFirst) {
    Home h;
    const fs::path npm = h.folder / "nvm" / "versions" / "node" / "v22.1.0" / "bin";
    const fs::path local = h.paths().home / ".local" / "bin";
    EXPECT_EQ(h.kind(AgentApp::chatgpt), Kind::missing);
    EXPECT_EQ(h.kind(AgentApp::claudeCode), Kind::missing);

    h.executable(npm / "codex", "exit 0\n");
    h.executable(npm / "claude", "exit 0\n");
    h.connect->paths.searchPath = "/nowhere/bin:" + npm.string();
    h.connect->refresh();  // the "claude" tool is looked up again on a refresh
    EXPECT_EQ(h.connect->codexCLI(), npm / "codex");
    EXPECT_EQ(h.connect->claudeCLI(), npm / "claude");
    EXPECT_EQ(h.kind(AgentApp::chatgpt), Kind::ready) << "no .codex folder yet";
    EXPECT_FALSE(fs::exists(h.paths().codexFolder()));
    EXPECT_EQ(h.kind(AgentApp::claudeCode), Kind::ready);

    h.executable(local / "codex", "exit 0\n");
    h.executable(local / "claude", "exit 0\n");
    h.connect->refresh();
    EXPECT_EQ(h.connect->codexCLI(), npm / "codex") << "PATH comes before ~/.local/bin";
    EXPECT_EQ(h.connect->claudeCLI(), npm / "claude");

    // Empty and relative entries name the current folder: a tool is never taken from there.
    h.connect->paths.searchPath = ":.:bin:" + npm.string() + ":";
    EXPECT_EQ(h.connect->paths.searchFolders(), std::vector<fs::path>{npm});
    h.connect->paths.searchPath.clear();
    h.connect->refresh();
    EXPECT_EQ(h.connect->codexCLI(), local / "codex");
    EXPECT_EQ(h.connect->claudeCLI(), local / "claude");
}

// Connected means that the registration reaches the server: it names the address the server listens
// on now. When a later start lands on another port, the copy that serves outside apps registers Claude
// Code again, once for that address; a copy that only runs its own Magic leaves it alone.
TEST(AgentConnect, ClaudeCodesRegistrationFollowsTheServersPort) {
    Home h;
    installClaudeCode(h);
    putFile(h.paths().claudeCodeConfig(),
            R"({"mcpServers":{"lumivane":{"type":"http","url":"http://127.0.0.1:47920/mcp","headers":{}}}})");
    h.connect->refresh();
    EXPECT_EQ(h.connect->states().at(AgentApp::claudeCode).kind, Kind::connected);

    // Another copy serves outside apps, on another port: not connected, and not this copy's to change.
    h.serving = {51234, false};
    EXPECT_EQ(h.kind(AgentApp::claudeCode), Kind::ready);
    h.connect->followServer();
    EXPECT_NE(h.connect->states().at(AgentApp::claudeCode).kind, Kind::working);
    EXPECT_TRUE(claudeCalls(h).empty());

    // This copy serves there: the registration is made again at its address.
    h.serving = {51234, true};
    h.connect->followServer();
    EXPECT_EQ(h.connect->states().at(AgentApp::claudeCode).kind, Kind::working);
    waitWhileWorking(h);
    EXPECT_EQ(h.connect->states().at(AgentApp::claudeCode).kind, Kind::connected);
    EXPECT_EQ(h.connect->claudeCodeRegisteredURL(), "http://127.0.0.1:51234/mcp");
    EXPECT_EQ(claudeCalls(h), (std::vector<std::string>{kRemoveCall, addCall(51234)}));
    h.connect->followServer();
    EXPECT_EQ(claudeCalls(h).size(), 2u) << "already there";

    // Back on 47920 the next time; a registration that then fails is not tried again for that address.
    h.serving = {47920, true};
    h.executable(h.paths().home / ".local" / "bin" / "claude", "echo 'Error: config is locked'\nexit 1\n");
    h.connect->followServer();
    waitWhileWorking(h);
    EXPECT_EQ(h.connect->states().at(AgentApp::claudeCode), AgentConnect::State::failed("Error: config is locked"));
    installClaudeCode(h);
    h.connect->followServer();
    EXPECT_NE(h.connect->states().at(AgentApp::claudeCode).kind, Kind::working);
    EXPECT_EQ(claudeCalls(h).size(), 2u);

    // Without a registration there is nothing to follow.
    fs::remove(h.paths().claudeCodeConfig());
    h.serving = {51000, true};
    h.connect->followServer();
    EXPECT_EQ(claudeCalls(h).size(), 2u);
}

TEST(AgentConnect, DetectionOfTheClaudeAppAndClaudeCode) {
    Home h;
    const fs::path extension = h.paths().claudeExtensions() / "ant.dir.lumivane";
    fs::create_directories(extension);
    putFile(extension / "manifest.json", R"({"name": "lumivane"})");
    fs::create_directories(h.paths().claudeExtensions() / "other");
    putFile(h.paths().claudeExtensions() / "other" / "manifest.json", "not json");
    EXPECT_TRUE(h.connect->claudeDesktopConnected());
    EXPECT_EQ(h.kind(AgentApp::claude), Kind::connected);

    h.preferences.set("claudeAppDisconnected", true);
    EXPECT_EQ(h.kind(AgentApp::claude), Kind::missing);
    h.executable(h.paths().home / ".local" / "bin" / "claude-desktop", "exit 0\n");
    EXPECT_EQ(h.kind(AgentApp::claude), Kind::ready);
    h.connect->connect(AgentApp::claude);  // only clears the preference
    EXPECT_EQ(h.connect->states().at(AgentApp::claude).kind, Kind::connected);
    EXPECT_EQ(h.preferences.boolValue("claudeAppDisconnected"), false);

    fs::remove_all(extension);
    putFile(h.paths().claudeDesktopConfig(), R"({"mcpServers": {"lumivane": null}})");
    EXPECT_TRUE(h.connect->claudeDesktopConnected());

    putFile(h.paths().claudeCodeConfig(), R"({"projects": {"/x": {"mcpServers": {"lumivane": {}}}}})");
    EXPECT_FALSE(h.connect->claudeCodeConnected()) << "a project's registration does not count";
}

}  // namespace
}  // namespace lumivane
