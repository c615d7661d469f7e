// The AGENT CONNECT group: the agent apps set up in a test home, the extension unpacked, and its launcher
// run through the real bridge (this build's program) against a tool server of the test's own.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <filesystem>
#include <memory>

#include "SelfTestSamples.h"
#include "agents/MCPPortFile.h"
#include "agents/MCPServer.h"
#include "assistant/MagicState.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "selfcheck/groups/AgentConnectGroup.h"
#include "selfcheck/kit/ToolCalls.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kAfterDisconnect = "model = \"x\"\n\n[mcp_servers.other]\ncommand = \"other\"\n\n[features]\njs_repl = false\n";

// The launchers start this build's program.
SelfTestServices withProgram() {
    SelfTestServices services;
    services.programFile = LUMIVANE_PROGRAM;
    return services;
}

// A tool server of the test's own on a free port, with its own preferences and a two-tool table; it
// writes the port file of the test's home, where the bridge looks. The application has an icon, as the
// program's has.
struct ConnectFixture {
    TempFolder folder;
    Preferences preferences{folder / "preferences.json"};
    MagicState magic;
    MCPToolRegistry tools;
    std::unique_ptr<MCPServer> server;
    std::vector<std::chrono::milliseconds> pauses;
    int probes = 0;

    explicit ConnectFixture(bool withIcon = true) {
        for (const char* name : {"get_project", "add_clip"})
            tools.add({{"name", name}, {"description", "Does it. More words."}},
                      [](MCPToolCall) -> Task<MCPToolOutcome> { co_return MCPContent{}; });
        MCPServer::Options options;
        options.preferences = &preferences;
        options.magicState = &magic;
        options.tools = &tools;
        options.arguments = std::vector<std::string>{"lumivane"};
        server = std::make_unique<MCPServer>(std::move(options));
        QPixmap picture(64, 64);
        picture.fill(Qt::darkCyan);
        QGuiApplication::setWindowIcon(withIcon ? QIcon(picture) : QIcon());
    }
    ~ConnectFixture() { QGuiApplication::setWindowIcon(QIcon()); }

    // `probe` stands in for the real launcher run when given.
    AgentConnectSetUp setUp(std::function<std::optional<std::string>(const fs::path&)> probe = {}) {
        AgentConnectSetUp s;
        s.server = server.get();
        s.preferences = &preferences;
        s.tools = &tools;
        s.pause = [this](std::chrono::milliseconds pause) { pauses.push_back(pause); };
        if (probe)
            s.probe = [this, probe](const fs::path& launcher) {
                ++probes;
                return probe(launcher);
            };
        return s;
    }
};

TEST(AgentConnectGroup, SetsUpTheAppsInItsTestHomeAndItsLauncherReachesTheRunsServer) {
    struct Case {
        bool claudeAppDisconnected;
        std::string line;
    };
    const Case cases[] = {
        {false, "AGENT CONNECT OK codex=true off=true backup=true claude=true launcher=true"},
        // The server refuses the Claude app's request while it is marked as disconnected.
        {true, "AGENT CONNECT FAIL codex=true off=true backup=true claude=true launcher=false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ConnectFixture f;
        if (c.claudeAppDisconnected) f.preferences.set("claudeAppDisconnected", true);
        TempFolder out;
        // A test home an earlier run left: removed first, so connect makes a fresh backup.
        const fs::path home = agentConnectHome(out.path());
        fs::create_directories(home / ".codex");
        putFile(home / ".codex/config.toml.before-lumivane", "an earlier run's backup");
        putFile(home / "stale.txt", "left behind");

        CollectedRun collected(out.path(), out.path(), withProgram());
        runAgentConnectGroupOn(collected.run, f.setUp());
        expectLines(collected.lines, {c.line});
        EXPECT_EQ(collected.run.allPassed(), !c.claudeAppDisconnected);

        EXPECT_EQ(contentsOf(home / ".codex/config.toml"), kAfterDisconnect);
        EXPECT_EQ(contentsOf(home / ".codex/config.toml.before-lumivane"), agentConnectCodexFixture);
        EXPECT_EQ(agentConnectCodexFixture.size(), 154u);
        EXPECT_FALSE(fs::exists(home / "stale.txt"));
        EXPECT_TRUE(fs::is_regular_file(home / ".local/share/Lumivane/Agents/Lumivane.mcpb"));
        EXPECT_TRUE(fs::is_regular_file(agentConnectUnzipped(home) / "icon.png"));
        // The server listens on a port of its own and the port file leads there; it stays up.
        ASSERT_TRUE(f.server->running());
        EXPECT_NE(f.server->listeningPort(), MCPServer::defaultPort);
        const auto entry = MCPPortFile::read();
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->port, f.server->listeningPort());
        EXPECT_EQ(f.pauses, std::vector<std::chrono::milliseconds>{300ms});
    }
}

// While no server answers, the bridge answers "initialize" itself, naming "lumivane" all the same.
TEST(AgentConnectGroup, AnAnswerTheServerNeverGaveIsNoPass) {
    ConnectFixture f;
    const std::string initialize = launcherProbeRequest;
    const auto bridgesOwn = MCPServer::handleRPCMethod(nlohmann::json::parse(initialize), f.tools);
    ASSERT_TRUE(bridgesOwn);
    const std::string printed = bridgesOwn->dump() + "\n";
    ASSERT_NE(printed.find("\"lumivane\""), std::string::npos);
    TempFolder out;
    CollectedRun collected(out.path(), out.path(), withProgram());
    runAgentConnectGroupOn(collected.run, f.setUp([&](const fs::path&) { return printed; }));
    expectLines(collected.lines, {"AGENT CONNECT FAIL codex=true off=true backup=true claude=true launcher=false"});
    EXPECT_EQ(f.probes, 1);
    EXPECT_FALSE(collected.run.allPassed());
}

// An extension that comes out incomplete fails `claude` alone; the line keeps all five keys.
TEST(AgentConnectGroup, AnIncompleteExtensionFailsClaudeAlone) {
    struct Case {
        const char* what;
        fs::path unzip;
        bool withIcon;
    };
    const Case cases[] = {
        {"unzip runs and fails", "/bin/false", true},
        {"no application icon", "/usr/bin/unzip", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectFixture f(c.withIcon);
        AgentConnectSetUp setUp = f.setUp([](const fs::path&) { return std::optional<std::string>(); });
        setUp.unzip = c.unzip;
        TempFolder out;
        CollectedRun collected(out.path(), out.path(), withProgram());
        runAgentConnectGroupOn(collected.run, setUp);
        expectLines(collected.lines,
                    {"AGENT CONNECT FAIL codex=true off=true backup=true claude=false launcher=false"});
        EXPECT_EQ(f.probes, 1) << "the launcher still runs";
    }
}

// A step that fails ends the group at once with the error's sentence: no server, no pause, no launcher,
// and the run goes on with the next group.
TEST(AgentConnectGroup, AFailedStepEndsTheGroupWithItsSentence) {
    TempFolder scratch;
    putFile(scratch / "a-file", "not a folder");
    struct Case {
        const char* what;
        fs::path out;
        fs::path unzip;
        std::string line;
    };
    const Case cases[] = {
        {"a test home that cannot be written", scratch / "a-file/out", "/usr/bin/unzip",
         "AGENT CONNECT FAIL Couldn't set up .*/a-file/out/connect-home/\\.codex: Not a directory\\."},
        {"an unzip that cannot start", scratch / "out", scratch / "no-such-unzip",
         "AGENT CONNECT FAIL Couldn't run .*/no-such-unzip: .+\\."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(scratch / "out");
        ConnectFixture f;
        AgentConnectSetUp setUp = f.setUp([](const fs::path&) { return std::optional<std::string>("\"lumivane\""); });
        setUp.unzip = c.unzip;
        CollectedRun collected(scratch.path(), c.out, withProgram());
        runAgentConnectGroupOn(collected.run, setUp);
        expectLines(collected.lines, {c.line});
        EXPECT_FALSE(collected.run.allPassed());
        EXPECT_FALSE(collected.run.earlyEnd()) << "the next group runs";
        EXPECT_FALSE(collected.run.endedWithoutSummary());
        EXPECT_FALSE(f.server->running());
        EXPECT_TRUE(f.pauses.empty());
        EXPECT_EQ(f.probes, 0);
    }
}

}  // namespace
}  // namespace lumivane
