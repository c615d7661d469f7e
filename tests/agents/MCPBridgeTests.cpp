// The "--mcp" bridge: its roads with a scripted server, and the program itself over a real socket.
#include <gtest/gtest.h>

#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <sstream>

#include "ServerTestSupport.h"
#include "agents/MCPBridge.h"
#include "agents/MCPPortFile.h"
#include "agents/tools/MCPTools.h"

namespace lumivane {
namespace {

using namespace testsupport;

const std::string kInitialize = rpc(1, "initialize", {{"protocolVersion", "2025-03-26"}});
const std::string kInitialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";
const std::string kList = rpc(2, "tools/list");
const std::string kUnknown = rpc(3, "x");

// A scripted server: answers are taken in order; what was posted is kept.
struct Script {
    std::deque<BridgeAnswer> answers;
    std::vector<std::string> posted;
    std::vector<std::optional<std::string>> sessions;
    int launches = 0;
    int sleeps = 0;
    std::optional<std::string> cannotLaunch;            // what each launch says
    std::deque<std::optional<std::string>> failures;    // what each look at the launched program says

    MCPBridge::Seams seams() {
        MCPBridge::Seams s;
        s.post = [this](const std::string& message, std::optional<std::string>& session, const std::optional<std::string>&) {
            posted.push_back(message);
            sessions.push_back(session);
            if (answers.empty()) return BridgeAnswer{};
            BridgeAnswer a = answers.front();
            answers.pop_front();
            if (a.status == 200 && message.find("initialize") != std::string::npos) session = "S-" + std::to_string(posted.size());
            return a;
        };
        s.launch = [this] {
            ++launches;
            return cannotLaunch;
        };
        s.launchFailed = [this] {
            if (failures.empty()) return std::optional<std::string>();
            auto failure = failures.front();
            failures.pop_front();
            return failure;
        };
        s.sleep = [this](std::chrono::milliseconds) { ++sleeps; };
        s.attempts = 5;
        return s;
    }
};

BridgeAnswer ok(const std::string& body) { return {200, body}; }

TEST(MCPBridge, WithTheProgramDownPlainMethodsAreAnsweredHereAndNotificationsDropped) {
    MCPToolRegistry tools;
    tools.add({{"name", "get_project"}}, [](MCPToolCall) -> Task<MCPToolOutcome> { co_return MCPContent{}; });
    Script script;
    MCPBridge bridge("codex", tools, script.seams());
    std::vector<std::string> lines;
    for (const auto& line : {kInitialize, kInitialized, std::string("   \t"), kList, kUnknown})
        for (auto& out : bridge.handleLine(line)) lines.push_back(out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["result"]["protocolVersion"], "2025-03-26");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["result"]["tools"][0]["name"], "get_project");
    EXPECT_EQ(nlohmann::json::parse(lines[2]),
              (nlohmann::json{{"jsonrpc", "2.0"}, {"id", 3}, {"error", {{"code", -32601}, {"message", "Method not found: x"}}}}));
    EXPECT_EQ(script.launches, 0);
}

TEST(MCPBridge, AToolCallLaunchesTheProgramOnceReplaysInitializeAndGivesUpWithASentence) {
    MCPToolRegistry tools;
    Script script;
    MCPBridge bridge("codex", tools, script.seams());
    bridge.handleLine(kInitialize);  // nobody answers: kept for later
    script.posted.clear();
    script.sessions.clear();

    // Two failed tries, then the program is up: initialize first, then the call.
    script.answers = {BridgeAnswer{}, BridgeAnswer{}, ok(R"({"id":1})"), ok(R"({"id":4,"result":{}})")};
    auto out = bridge.handleLine(toolCall(4, "get_project"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], R"({"id":4,"result":{}})");
    EXPECT_EQ(script.launches, 1);
    ASSERT_EQ(script.posted.size(), 4u);
    EXPECT_EQ(script.posted[2], kInitialize);
    EXPECT_EQ(script.sessions[3], "S-3") << "the call carries the session the replay taught";
    EXPECT_FALSE(bridge.launched());

    // Nobody answers at all: every try fails, the launch happens once, and the line gets the sentence.
    out = bridge.handleLine(toolCall(5, "get_project"));
    ASSERT_EQ(out.size(), 1u);
    const auto error = nlohmann::json::parse(out[0]);
    EXPECT_EQ(error["id"], 5);
    EXPECT_EQ(error["error"]["code"], -32000);
    EXPECT_EQ(error["error"]["message"],
              "Lumivane isn't answering. Open Lumivane and turn on AI Agents (Lumivane menu > AI Agents\u2026).");
    EXPECT_EQ(script.launches, 2);
    EXPECT_TRUE(bridge.launched());
    bridge.handleLine(toolCall(6, "get_project"));
    EXPECT_EQ(script.launches, 2) << "no second launch while the first is still awaited";

    // A line that is no JSON object gets the server's parse error from the bridge itself.
    script.answers = {ok(R"({"x":1})")};
    const std::size_t posts = script.posted.size();
    out = bridge.handleLine("not json");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(out[0])["error"]["code"], -32700);
    EXPECT_EQ(script.posted.size(), posts);
}

// A program that can't be started, or that stops before it serves (no display to open its window on,
// say), is not waited for: the call gets the reason at once, and the next call tries again.
TEST(MCPBridge, AProgramThatCannotStartOrStopsAtOnceIsNotWaitedFor) {
    MCPToolRegistry tools;
    Script script;
    MCPBridge::Seams seams = script.seams();
    seams.attempts = 80;
    MCPBridge bridge("codex", tools, seams);
    auto errorOf = [](const std::vector<std::string>& out) {
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? nlohmann::json() : nlohmann::json::parse(out[0])["error"];
    };

    script.cannotLaunch = "Lumivane isn't open, and it couldn't be started from here: no display.";
    auto error = errorOf(bridge.handleLine(toolCall(4, "get_project")));
    EXPECT_EQ(error["code"], -32000);
    EXPECT_EQ(error["message"], *script.cannotLaunch);
    EXPECT_EQ(script.posted.size(), 1u) << "one try, then the launch said why";
    EXPECT_EQ(script.sleeps, 0);
    EXPECT_FALSE(bridge.launched());

    // The launch goes ahead, and the program stops on its third look.
    script.cannotLaunch.reset();
    script.failures = {std::nullopt, std::nullopt, "it stopped at once (could not connect to display; Aborted)."};
    script.posted.clear();
    error = errorOf(bridge.handleLine(toolCall(5, "get_project")));
    EXPECT_EQ(error["message"], "it stopped at once (could not connect to display; Aborted).");
    EXPECT_EQ(script.launches, 2) << "tried again";
    EXPECT_EQ(script.posted.size(), 4u) << "a try before the launch, and one before each look";
    EXPECT_EQ(script.sleeps, 3);
    EXPECT_FALSE(bridge.launched());

    // A program that ends well (a running copy took the launch over) is waited for as usual.
    script.failures.clear();
    script.answers = {BridgeAnswer{}, BridgeAnswer{}, ok(R"({"id":6,"result":{}})")};
    EXPECT_EQ(bridge.handleLine(toolCall(6, "get_project")), std::vector<std::string>{R"({"id":6,"result":{}})"});
    EXPECT_EQ(script.launches, 3);
}

TEST(MCPBridge, AForgottenSessionIsStartedAgainOnceAndErrorAnswersKeepTheMessagesId) {
    MCPToolRegistry tools;
    Script script;
    MCPBridge bridge(std::nullopt, tools, script.seams());
    script.answers = {ok(R"({"id":1,"result":{}})")};
    bridge.handleLine(kInitialize);
    EXPECT_EQ(bridge.sessionID(), "S-1");

    const std::string forgotten =
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Unknown session; send initialize again."}})";
    script.answers = {{404, forgotten}, ok(R"({"id":1})"), ok(R"({"id":2,"result":{"tools":[]}})")};
    auto out = bridge.handleLine(kList);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], R"({"id":2,"result":{"tools":[]}})");
    ASSERT_EQ(script.posted.size(), 4u);
    EXPECT_EQ(script.posted[2], kInitialize);
    EXPECT_EQ(script.sessions[2], std::nullopt) << "the old session is dropped first";
    EXPECT_EQ(bridge.sessionID(), "S-3");

    script.answers = {{401, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Key?"}})"}};
    out = bridge.handleLine(rpc(8, "ping"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(out[0])["id"], 8);
    EXPECT_EQ(nlohmann::json::parse(out[0])["error"]["message"], "Key?");
}

std::string cancelLine(const nlohmann::json& requestID) {
    return nlohmann::json{{"jsonrpc", "2.0"}, {"method", "notifications/cancelled"}, {"params", {{"requestId", requestID}}}}.dump();
}

// The client cancels the tool call the bridge is posting: the cancel goes out at once beside it, in the
// call's session, and once the program drops the call the bridge says nothing for it and does not try
// again. A cancel that comes as its call is handed over, before the post, keeps it from being posted.
// Cancels of another request, and other lines, are not taken.
TEST(MCPBridge, AClientsCancelOfTheCallBeingPostedGoesOutAtOnceAndTheCallEndsWithoutAWord) {
    MCPToolRegistry tools;
    std::mutex lock;
    std::vector<std::pair<std::string, std::optional<std::string>>> posted;
    std::promise<void> callPosted, dropped;
    std::shared_future<void> droppedLater = dropped.get_future().share();
    int launches = 0;
    MCPBridge::Seams seams;
    seams.post = [&](const std::string& message, std::optional<std::string>& session, const std::optional<std::string>&) {
        {
            std::lock_guard guard(lock);
            posted.emplace_back(message, session);
        }
        if (message.find("initialize") != std::string::npos) {
            session = "S-1";
            return BridgeAnswer{200, R"({"id":1,"result":{}})"};
        }
        if (message.find("tools/call") == std::string::npos) return BridgeAnswer{202, std::nullopt};
        callPosted.set_value();
        droppedLater.wait();
        return BridgeAnswer{};  // the program closed the call's connection without an answer
    };
    seams.launch = [&] {
        ++launches;
        return std::optional<std::string>();
    };
    seams.sleep = [](std::chrono::milliseconds) {};
    MCPBridge bridge("claude-app", tools, seams);
    bridge.handleLine(kInitialize);

    EXPECT_FALSE(bridge.relayCancel(cancelLine(3))) << "nothing is being posted";
    auto call = std::async(std::launch::async, [&] { return bridge.handleLine(toolCall(5, "duplicate_clip")); });
    callPosted.get_future().wait();
    EXPECT_FALSE(bridge.relayCancel(cancelLine(4)));
    EXPECT_FALSE(bridge.relayCancel(cancelLine("5")));
    EXPECT_FALSE(bridge.relayCancel(toolCall(5, "duplicate_clip")));
    EXPECT_TRUE(bridge.relayCancel(cancelLine(5)));
    {
        std::lock_guard guard(lock);
        ASSERT_EQ(posted.size(), 3u);
        EXPECT_EQ(posted[2].first, cancelLine(5));
        EXPECT_EQ(posted[2].second, "S-1") << "in the call's session";
    }
    dropped.set_value();
    EXPECT_TRUE(call.get().empty()) << "no answer to a cancelled call";
    EXPECT_EQ(launches, 0) << "a dropped call is not taken for a program that is down";
    EXPECT_EQ(posted.size(), 3u) << "nor posted again";

    // The cancel comes while its call is on its way from the queue: the call is never posted.
    EXPECT_FALSE(bridge.relayCancel(cancelLine(6)));
    EXPECT_TRUE(bridge.handleLine(toolCall(6, "duplicate_clip")).empty());
    EXPECT_EQ(posted.size(), 3u);
    EXPECT_EQ(launches, 0);
}

// A server that holds every tool call the bridge posts until the test answers it, on the call's own
// thread; initialize opens sessions S-1, S-2, …, and a cancel gets `cancelStatus`.
struct HeldCalls {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<std::string, std::optional<std::string>>> posted;
    std::deque<BridgeAnswer> answers;  // for the tool calls, in order
    int callsPosted = 0;
    int sessions = 0;
    int cancelStatus = 202;
    int launches = 0;
    std::optional<std::string> cannotLaunch;

    MCPBridge::Seams seams() {
        MCPBridge::Seams s;
        s.post = [this](const std::string& message, std::optional<std::string>& session, const std::optional<std::string>&) {
            std::unique_lock guard(lock);
            posted.emplace_back(message, session);
            if (message.find("\"initialize\"") != std::string::npos) {
                session = "S-" + std::to_string(++sessions);
                return BridgeAnswer{200, R"({"id":1,"result":{}})"};
            }
            if (message.find("\"tools/call\"") == std::string::npos) return BridgeAnswer{cancelStatus, std::nullopt};
            ++callsPosted;
            changed.notify_all();
            changed.wait(guard, [this] { return !answers.empty(); });
            BridgeAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        };
        s.launch = [this] {
            ++launches;
            return cannotLaunch;
        };
        s.sleep = [](std::chrono::milliseconds) {};
        s.attempts = 3;
        return s;
    }
    void waitForCalls(int count) {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return callsPosted >= count; });
    }
    void answer(BridgeAnswer answer) {
        std::lock_guard guard(lock);
        answers.push_back(std::move(answer));
        changed.notify_all();
    }
    std::pair<std::string, std::optional<std::string>> last() {
        std::lock_guard guard(lock);
        return posted.back();
    }
};

// Standard input ends while the bridge relays a tool call: it posts the client's cancel of the call in
// the call's session. Once the program has taken it and dropped the call, the bridge says nothing and
// does not try again; when no program took it (none runs), the call was waiting nowhere and goes on: the
// program is started for it, and the reason it can't be is printed.
TEST(MCPBridge, AtTheEndOfInputTheCallBeingRelayedIsCancelledWhereTheProgramTakesTheCancel) {
    MCPToolRegistry tools;
    HeldCalls server;
    MCPBridge bridge("codex", tools, server.seams());
    bridge.handleLine(kInitialize);
    EXPECT_FALSE(bridge.inputEnded()) << "no call under way";
    EXPECT_EQ(server.posted.size(), 1u);

    auto call = std::async(std::launch::async, [&] { return bridge.handleLine(toolCall(5, "duplicate_clip")); });
    server.waitForCalls(1);
    EXPECT_TRUE(bridge.relaying());
    EXPECT_TRUE(bridge.inputEnded());
    const auto [cancel, session] = server.last();
    EXPECT_EQ(MCPBridge::cancelledRequestID(cancel), "5");
    EXPECT_EQ(session, "S-1") << "in the call's session";
    server.answer(BridgeAnswer{});  // the program dropped the call and closed its connection
    EXPECT_TRUE(call.get().empty());
    EXPECT_EQ(server.launches, 0);
    EXPECT_EQ(server.callsPosted, 1) << "not posted again";
    EXPECT_FALSE(bridge.relaying());

    server.cancelStatus = 0;
    server.cannotLaunch = "Lumivane isn't open, and it couldn't be started from here: no display.";
    call = std::async(std::launch::async, [&] { return bridge.handleLine(toolCall(6, "duplicate_clip")); });
    server.waitForCalls(2);
    EXPECT_TRUE(bridge.inputEnded());
    server.answer(BridgeAnswer{});
    const auto out = call.get();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(out[0])["error"]["message"], *server.cannotLaunch);
    EXPECT_EQ(server.launches, 1);
}

// The server forgot the session while a call went out: the bridge starts a new one and posts the call
// again, and a cancel of the call from then on goes in the new session, where the call waits.
TEST(MCPBridge, ACancelAfterTheServerForgotTheSessionGoesInTheNewOne) {
    MCPToolRegistry tools;
    HeldCalls server;
    MCPBridge bridge("codex", tools, server.seams());
    bridge.handleLine(kInitialize);
    server.answer({404, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Unknown session; send initialize again."}})"});
    auto call = std::async(std::launch::async, [&] { return bridge.handleLine(toolCall(9, "duplicate_clip")); });
    server.waitForCalls(2);
    EXPECT_TRUE(bridge.relayCancel(cancelLine(9)));
    EXPECT_EQ(server.last().second, "S-2");
    server.answer(BridgeAnswer{});
    EXPECT_TRUE(call.get().empty());
}

const nlohmann::json kParseError = {{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32700}, {"message", "Parse error"}}}};

// A tool call whose arguments nest far deeper than any reader allows.
std::string deepLine(std::size_t depth) {
    return R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"x","arguments":{"a":)" +
           std::string(depth, '[') + std::string(depth, ']') + "}}}";
}

TEST(MCPBridge, UnreadableLinesAreAnsweredWithAParseErrorWithoutWakingTheProgram) {
    MCPToolRegistry tools;
    Script script;
    MCPBridge bridge("codex", tools, script.seams());
    const std::string cases[] = {
        "garbage", "[]", "[" + kList + "]", "\"text\"", "42", kList.substr(0, 20),
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"\xff\"}}", "\xc3\x28",
        deepLine(1000), deepLine(100000),
    };
    for (const std::string& line : cases) {
        const auto out = bridge.handleLine(line);
        ASSERT_EQ(out.size(), 1u) << line.substr(0, 60);
        EXPECT_EQ(nlohmann::json::parse(out[0]), kParseError) << line.substr(0, 60);
    }
    EXPECT_TRUE(script.posted.empty());
    EXPECT_EQ(script.launches, 0);
    // A long method name is quoted only in part.
    const auto unknown = bridge.handleLine(rpc(9, std::string(1 << 20, 'm')));
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_LT(unknown[0].size(), 1000u);
}

TEST(MCPBridge, ALineLongerThanTheServersBodyLimitIsDroppedAsItIsRead) {
    const std::size_t longest = MCPBridge::longestLine;
    EXPECT_EQ(longest, HTTPRequest::Limits{}.bodyBytes);
    std::istringstream in(std::string(longest, 'x') + "\n" + std::string(longest + 1, 'y') + "\n\nlast");
    std::string line;
    EXPECT_EQ(readBridgeLine(in, line, longest), BridgeRead::line);
    EXPECT_EQ(line.size(), longest);
    EXPECT_EQ(readBridgeLine(in, line, longest), BridgeRead::tooLong);
    EXPECT_LE(line.capacity(), longest) << "the overlong line was not kept";
    EXPECT_EQ(readBridgeLine(in, line, longest), BridgeRead::line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(readBridgeLine(in, line, longest), BridgeRead::line);
    EXPECT_EQ(line, "last");
    EXPECT_EQ(readBridgeLine(in, line, longest), BridgeRead::end);
}

TEST(MCPBridge, TheCallerNameFollowsFrom) {
    EXPECT_EQ(MCPBridge::callerName({"lumivane", "--mcp", "--from", "codex"}), "codex");
    EXPECT_EQ(MCPBridge::callerName({"lumivane", "--mcp", "--from"}), std::nullopt);
    EXPECT_EQ(MCPBridge::callerName({"lumivane", "--mcp"}), std::nullopt);
}

TEST(MCPBridge, TheKeyGoesOnlyToAListenerOfThisUser) {
    ServerFixture f;
    EXPECT_TRUE(loopbackListenerIsOurs(f.port(), ::getuid()));
    EXPECT_FALSE(loopbackListenerIsOurs(f.port(), ::getuid() + 1));
    const std::uint16_t port = f.port();
    f.server->stop();
    EXPECT_FALSE(loopbackListenerIsOurs(port, ::getuid())) << "no listener at all";
}

// The key and the port file are the user's alone, whatever the umask and whatever was done to them since.
TEST(MCPBridge, TheKeyAndThePortFileAreReadableByTheirOwnerAlone) {
    auto modeOf = [](const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    };
    const mode_t saved = ::umask(0);
    std::error_code ignored;
    std::filesystem::remove(MCPAccessKey::file(), ignored);
    ASSERT_TRUE(MCPAccessKey::loadOrCreate());
    EXPECT_EQ(modeOf(MCPAccessKey::file()), 0600u);
    ::chmod(MCPAccessKey::file().c_str(), 0644);
    ASSERT_TRUE(MCPAccessKey::loadOrCreate());
    EXPECT_EQ(modeOf(MCPAccessKey::file()), 0600u);

    ASSERT_TRUE(MCPPortFile::write({47920, ::getpid()}));
    EXPECT_EQ(modeOf(MCPPortFile::file()), 0600u);
    ::chmod(MCPPortFile::file().c_str(), 0666);
    ASSERT_TRUE(MCPPortFile::write({47921, ::getpid()}));
    EXPECT_EQ(modeOf(MCPPortFile::file()), 0600u);
    ::umask(saved);
    std::filesystem::remove(MCPPortFile::file(), ignored);
}

// Points the port file at a port that nobody listens on: the program is down.
bool portFileNamesNobody() {
    std::uint16_t free = 0;
    {
        ServerFixture probe;
        free = probe.port();
    }
    return MCPPortFile::write({free, ::getpid()}).ok();
}

// Runs the program in bridge mode with the lines on its standard input while the main loop serves.
std::vector<std::string> runBridge(const std::vector<std::string>& input,
                                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(LUMIVANE_EXECUTABLE, {"--mcp", "--from", "codex"});
    if (!process.waitForStarted(300000)) return {"did not start"};
    for (const auto& line : input) process.write(QByteArray::fromStdString(line + "\n"));
    process.closeWriteChannel();
    spinUntil([&] { return process.state() == QProcess::NotRunning; }, 60000, 5);
    std::vector<std::string> lines;
    for (const auto& line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    if (process.exitCode() != 0) lines.push_back("exit " + std::to_string(process.exitCode()));
    return lines;
}

TEST(MCPBridge, TheProgramAnswersAloneWhileNoCopyServesAndRelaysToTheCopyInThePortFile) {
    // A port that nobody listens on stands for the program being down.
    ASSERT_TRUE(portFileNamesNobody());
    const auto alone = runBridge({kInitialize, kInitialized, kList, kUnknown});
    ASSERT_EQ(alone.size(), 3u) << (alone.empty() ? "" : alone.back());
    EXPECT_EQ(nlohmann::json::parse(alone[2])["error"]["message"], "Method not found: x");

    ServerFixture f;
    f.tools.add({{"name", "whoami"}}, [](MCPToolCall call) -> Task<MCPToolOutcome> {
        co_return MCPContent{MCPToolRegistry::text(call.client ? call.client->id : "nobody")};
    });
    ASSERT_TRUE(MCPPortFile::write({f.port(), ::getpid()}));
    const auto relayed = runBridge({kInitialize, kInitialized, kList, toolCall(4, "whoami")});
    ASSERT_EQ(relayed.size(), 3u) << (relayed.empty() ? "" : relayed.back());
    EXPECT_EQ(nlohmann::json::parse(relayed[1])["result"]["tools"][0]["name"], "whoami");
    ASSERT_EQ(f.server->clients().size(), 1u);
    const auto& [session, client] = *f.server->clients().begin();
    EXPECT_EQ(nlohmann::json::parse(relayed[2])["result"]["content"][0]["text"], session)
        << "the session id of initialize came back with the call, which needed the key to get in";
    std::error_code ignored;
    std::filesystem::remove(MCPPortFile::file(), ignored);
}

// The real program as a bridge, started for the client `from`, beside a server whose editor holds a
// video clip with its sound while a person drags the sound's Volume slider.
struct BridgeUnderHeldSlider {
    ServerFixture f;
    ClipWithSound clip{*f.editor};
    bool portFileWritten = false;
    QProcess process;

    explicit BridgeUnderHeldSlider(const QString& from) {
        MCPTools::registerAll(f.tools);
        clip.drag(*f.editor, -6);
        portFileWritten = MCPPortFile::write({f.port(), ::getpid()}).ok();
        process.start(LUMIVANE_EXECUTABLE, {"--mcp", "--from", from});
    }
    ~BridgeUnderHeldSlider() {
        std::error_code ignored;
        std::filesystem::remove(MCPPortFile::file(), ignored);
    }
    void send(const std::string& line) { process.write(QByteArray::fromStdString(line + "\n")); }
    std::string duplicate(int id) const { return toolCall(id, "duplicate_clip", {{"clip_id", clip.picture.string()}}); }
    // The client opens its session (initialize has id 1) and duplicates the clip with id 5: true once
    // that call waits behind the slider.
    bool callWaits() {
        if (!portFileWritten || !process.waitForStarted(300000)) return false;
        send(kInitialize);
        send(kInitialized);
        send(duplicate(5));
        return spinUntil([&] { return f.server->callsWaiting() == 1; });
    }
    // Closes the bridge's input and serves until it has ended.
    bool ends() {
        process.closeWriteChannel();
        return spinUntil([&] { return process.state() == QProcess::NotRunning; }, 60000, 5);
    }
    // The ids of the answers the bridge printed.
    std::vector<nlohmann::json> printedIDs() {
        std::vector<nlohmann::json> ids;
        for (const auto& line : process.readAllStandardOutput().split('\n'))
            if (!line.isEmpty()) ids.push_back(nlohmann::json::parse(line.toStdString())["id"]);
        return ids;
    }
    std::size_t steps() const { return f.editor->history().undoStack().size(); }
};

// Over the real bridge and socket: a person holds the Volume slider while the client's duplicate_clip
// waits; the client cancels it on the bridge's standard input. The program drops the call at once, the
// bridge prints nothing for it and goes on with the next line, and nothing of the call is applied.
TEST(MCPBridge, TheProgramRelaysACancelOfAWaitingCallAtOnce) {
    BridgeUnderHeldSlider b("claude-app");
    ASSERT_TRUE(b.callWaits());
    b.send(cancelLine(5));
    ASSERT_TRUE(spinUntil([&] { return b.f.server->callsWaiting() == 0; })) << "dropped while the slider is still held";
    b.send(rpc(6, "ping"));
    ASSERT_TRUE(b.ends());
    b.f.editor->endLiveEdit();

    EXPECT_EQ(b.printedIDs(), (std::vector<nlohmann::json>{1, 6})) << "nothing for the cancelled call";
    EXPECT_EQ(b.f.editor->project().clips.size(), 2u);
    EXPECT_EQ(b.steps(), 1u) << "the drag alone";
}

// Over the real bridge and socket: the client's duplicate_clip waits behind the held slider, and a
// second call and a ping queue behind it; then the client shuts down the way stdio clients do, closing
// the bridge's input. The waiting call is dropped while the slider is still held, the queued call is
// never posted, the ping is answered, and the bridge ends; after the release the project is as it was.
TEST(MCPBridge, TheProgramCancelsTheWaitingCallWhenItsClientClosesItsInput) {
    BridgeUnderHeldSlider b("codex");
    ASSERT_TRUE(b.callWaits());
    b.send(b.duplicate(6));
    b.send(rpc(7, "ping"));
    ASSERT_TRUE(b.ends()) << "the bridge ends while the slider is held";
    EXPECT_EQ(b.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(b.process.exitCode(), 0);
    EXPECT_EQ(b.f.server->callsWaiting(), 0) << "nothing left waiting";
    b.f.editor->endLiveEdit();
    QCoreApplication::processEvents();

    EXPECT_EQ(b.printedIDs(), (std::vector<nlohmann::json>{1, 7})) << "nothing for the two calls";
    EXPECT_EQ(b.f.editor->project().clips.size(), 2u);
    ASSERT_EQ(b.steps(), 1u) << "the drag alone";
    b.f.editor->undo();
    EXPECT_EQ(b.f.editor->project(), b.clip.before);
}

TEST(MCPBridge, TheProgramAnswersHostileLinesWithParseErrorsAndEndsWithStandardInput) {
    ASSERT_TRUE(portFileNamesNobody());
    const auto lines = runBridge({deepLine(100000), std::string(10 * 1024 * 1024, '{'), "garbage", "[]", kList});
    ASSERT_EQ(lines.size(), 5u) << (lines.empty() ? "" : lines.back());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(nlohmann::json::parse(lines[i], nullptr, false), kParseError) << i;
    EXPECT_EQ(nlohmann::json::parse(lines[4])["id"], 2) << "the bridge still answers after them";
    std::error_code ignored;
    std::filesystem::remove(MCPPortFile::file(), ignored);
}

// The environment an agent app starts the bridge with: Codex passes on only a few variables of its
// own (and those its section names).
QProcessEnvironment reducedEnvironment() {
    const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment reduced;
    for (const char* name : {"HOME", "LANG", "PATH", "SHELL", "TERM", "LUMIVANE_HOME"})
        if (mine.contains(name)) reduced.insert(name, mine.value(name));
    return reduced;
}

// The bridge started the real program for a tool call, and the program could not open its window:
// the call is answered as soon as that is known, with the reason, not after the whole wait.
TEST(MCPBridge, TheProgramSaysAtOnceWhyItCouldNotBeStarted) {
    ASSERT_TRUE(portFileNamesNobody());
    auto messageOf = [](const std::vector<std::string>& lines) {
        EXPECT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.back());
        return lines.empty() ? std::string() : nlohmann::json::parse(lines[0])["error"]["message"].get<std::string>();
    };

    // No display at all: the program is not even tried.
    EXPECT_EQ(messageOf(runBridge({toolCall(4, "get_project")}, reducedEnvironment())),
              "Lumivane isn't open, and it couldn't be started from here: there is no display to show it on (DISPLAY "
              "and WAYLAND_DISPLAY aren't set for this app). Open Lumivane, or connect the app again in Lumivane > "
              "Settings > Magic.");

    // A display that isn't there: the program starts, stops at once, and says why.
    int number = 4242;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    QProcessEnvironment unreachable = reducedEnvironment();
    unreachable.insert("DISPLAY", QString(":%1").arg(number));
    const std::string message = messageOf(runBridge({toolCall(5, "get_project")}, unreachable));
    EXPECT_TRUE(message.starts_with("Lumivane isn't open, and it couldn't be started from here: it stopped at once ("))
        << message;
    EXPECT_NE(message.find("display"), std::string::npos) << "the program's own first words: " << message;
    EXPECT_TRUE(message.ends_with("). Open Lumivane yourself, then try again.")) << message;
    std::error_code ignored;
    std::filesystem::remove(MCPPortFile::file(), ignored);
}

}  // namespace
}  // namespace lumivane
