// Outside clients against the tool server: the protocol's conformance runner on a draft address, and the
// official TypeScript SDK's client on the live path with the access key.
#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>

#include "ServerTestSupport.h"
#include "agents/MCPDraft.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// An exit code of -1 covers a program that never started, crashed or was killed, so a test for 0
// catches all three.
struct NodeRun {
    int exitCode = -1;
    std::string output;
};

// Runs node with the arguments in the packages' folder while the main loop serves the server.
NodeRun node(const QStringList& arguments, int seconds = 120) {
    QProcess process;
    process.setWorkingDirectory(LUMIVANE_NODE_DIR);
    // Error output is mixed into the same text, so a failing expectation can print everything the
    // program said.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(LUMIVANE_NODE, arguments);
    if (!process.waitForStarted(300000)) return {};
    // Waiting with waitForFinished would block this thread's event loop, and the client would then
    // wait for a server that can't answer.
    spinUntil([&] { return process.state() == QProcess::NotRunning; }, seconds * 1000, 5);
    if (process.state() != QProcess::NotRunning) {
        // A program past its time is killed and waited for, so the process object isn't destroyed
        // while it still runs. A killed program doesn't count as a normal exit, which makes the
        // returned code -1.
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll().toStdString()};
}

// Why the Node tests cannot run here, or nothing.
std::optional<std::string> nodeMissing() {
    if (!fs::exists(LUMIVANE_NODE)) return "Node.js is not installed";
    if (!fs::exists(fs::path(LUMIVANE_NODE_DIR) / "node_modules" / "@modelcontextprotocol" / "sdk"))
        return "the Node packages could not be installed (npm ci)";
    return std::nullopt;
}

// "v20.11.0" gives 20, as atoi stops at the first full stop. Output without a leading "v",
// including none at all, gives 0, which the caller treats as too old.
int nodeMajorVersion() {
    const NodeRun version = node({"--version"});
    return version.output.starts_with("v") ? std::atoi(version.output.c_str() + 1) : 0;
}

// A tool with a predictable answer: it returns the text argument, or an empty text when the call
// has none.
void addEcho(MCPToolRegistry& tools) {
    tools.add({{"name", "echo"},
               {"title", "Echo"},
               {"description", "Answers its text."},
               {"inputSchema", {{"type", "object"}, {"properties", {{"text", {{"type", "string"}}}}}}},
               {"annotations", {{"readOnlyHint", true}}}},
              [](MCPToolCall call) -> Task<MCPToolOutcome> {
                  co_return MCPContent{MCPToolRegistry::text(call.arguments.value("text", ""))};
              });
}

TEST(NodeClients, TheConformanceRunnerPassesOnADraftAddress) {
    if (const auto missing = nodeMissing()) GTEST_SKIP() << *missing;
    // Asked only after nodeMissing has found the program, because finding the version means
    // running it.
    if (const int major = nodeMajorVersion(); major < 20)
        GTEST_SKIP() << "Node " << major << " is older than 20, which the conformance runner needs";
    ServerFixture f;
    addEcho(f.tools);
    // The address carries the draft's token and no access key is passed, so the runner gets in
    // through the draft alone. The draft has to stay open until the last scenario has ended.
    auto draft = MCPDraft::open(f.editor->project(), f.editor.get());
    const QString url = QString("http://127.0.0.1:%1/mcp?draft=%2").arg(f.port()).arg(QString::fromStdString(draft->token()));
    const QString runner = "node_modules/@modelcontextprotocol/conformance/dist/index.js";
    for (const QString scenario : {"server-initialize", "ping", "tools-list"}) {
        const NodeRun run = node({runner, "server", "--url", url, "--scenario", scenario});
        EXPECT_EQ(run.exitCode, 0) << scenario.toStdString() << "\n" << run.output;
        // The exit code alone isn't enough: this line also proves that one check really ran and
        // passed.
        EXPECT_NE(run.output.find("Passed: 1/1, 0 failed"), std::string::npos) << scenario.toStdString() << "\n" << run.output;
    }
    draft->close();
}

TEST(NodeClients, TheSdkClientCallsALiveToolWithTheKeyAndIsRefusedWithoutIt) {
    if (const auto missing = nodeMissing()) GTEST_SKIP() << *missing;
    ServerFixture f;
    addEcho(f.tools);
    const NodeRun run = node({"sdk-client.mjs", QString("http://127.0.0.1:%1/mcp").arg(f.port()),
                          QString::fromStdString(MCPAccessKey::read().value_or("")), "echo"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The report starts at the first brace, which skips anything printed before it. Parsing
    // without exceptions yields a discarded value for broken JSON, and the is_object check then
    // stops the test with the raw output.
    const auto report = nlohmann::json::parse(run.output.substr(run.output.find('{')), nullptr, false);
    ASSERT_TRUE(report.is_object()) << run.output;
    EXPECT_EQ(report["server"]["name"], "lumivane");
    EXPECT_EQ(report["tools"], nlohmann::json::array({"echo"}));
    EXPECT_EQ(report["result"]["content"][0]["text"], "hello");
    EXPECT_EQ(report["result"]["isError"], false);
    // The script also tries without the key and reports the message it got. That attempt must not
    // add a client, so the server counts exactly one.
    const std::string keyless = report["keyless"];
    EXPECT_NE(keyless.find("needs its access key"), std::string::npos) << keyless;
    EXPECT_EQ(f.server->clients().size(), 1u) << "the keyless attempt never got in";
}

}  // namespace
}  // namespace lumivane
