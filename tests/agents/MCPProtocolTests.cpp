// The tool server's JSON-RPC methods, sessions, the switch, the routing of tool calls and the perform step.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include <cstdio>
#include <deque>

#include "ServerTestSupport.h"
#include "agents/MCPDraft.h"
#include "editor/EditorModel.h"

namespace lumivane {
namespace {

using namespace testsupport;

// A tool that answers its own name, and one that fails.
void addSimpleTools(MCPToolRegistry& tools) {
    // Answers "draft" or "live" by whether the call arrived with a draft, which lets a test see
    // where the server routed it.
    tools.add({{"name", "get_project"}, {"description", "Reads the timeline. Then more."}}, [](MCPToolCall call) -> Task<MCPToolOutcome> {
        co_return MCPContent{MCPToolRegistry::text(call.draft ? "draft" : "live")};
    });
    tools.add({{"name", "broken"}}, [](MCPToolCall) -> Task<MCPToolOutcome> {
        co_return makeError(ErrorKind::failed, "It broke.");
    });
}

// Posts the body and reads the whole answer. Without withKey the bearer header is left out, for
// requests that have to get in by the draft token in the path alone.
RawAnswer call(ServerFixture& f, const std::string& body, std::vector<std::string> headers = {},
               const std::string& path = "/mcp", bool withKey = true) {
    if (withKey) headers.push_back(bearer());
    return sendAndRead(f.port(), post(f.port(), body, headers, path));
}

TEST(MCPProtocol, InitializeNegotiatesTheVersionAndIssuesASessionThatLaterRequestsMustName) {
    ServerFixture f;
    // A version the server knows is echoed back, while 1999-01-01 below is answered with
    // 2025-06-18. The client's name is tidied for display: underscores and hyphens become spaces
    // and the first letter is raised, so "my_cool-agent app" turns into "My cool agent app". A
    // client that gives no name is called "Agent".
    const RawAnswer old = call(f, rpc(1, "initialize", {{"protocolVersion", "2024-11-05"}, {"clientInfo", {{"name", "my_cool-agent app"}}}}));
    ASSERT_EQ(old.status, 200);
    EXPECT_EQ(old.json()["result"]["protocolVersion"], "2024-11-05");
    EXPECT_EQ(old.json()["result"]["serverInfo"]["name"], "lumivane");
    EXPECT_EQ(old.json()["result"]["capabilities"]["tools"]["listChanged"], false);
    EXPECT_EQ(old.json()["result"]["instructions"], MCPServer::instructions());
    const std::string session = old.header("mcp-session-id");
    ASSERT_EQ(session.size(), 36u);
    EXPECT_EQ(f.server->clients().at(session).name, "My cool agent app");

    const RawAnswer unknown = call(f, rpc(2, "initialize", {{"protocolVersion", "1999-01-01"}}));
    EXPECT_EQ(unknown.json()["result"]["protocolVersion"], "2025-06-18");
    EXPECT_EQ(f.server->clients().at(unknown.header("mcp-session-id")).name, "Agent");

    const RawAnswer named = call(f, rpc(3, "ping"), {"Mcp-Session-Id: " + session});
    EXPECT_EQ(named.status, 200);
    EXPECT_EQ(named.header("mcp-session-id"), session);

    // This id has the right shape but was never issued. It must be refused with 404, which tells
    // the client to initialize again, and not be taken on as a new session.
    const RawAnswer invented = call(f, rpc(4, "ping"), {"Mcp-Session-Id: 11111111-2222-3333-4444-555555555555"});
    EXPECT_EQ(invented.status, 404);
    EXPECT_EQ(invented.json()["error"]["message"], "Unknown session; send initialize again.");
    EXPECT_EQ(invented.json()["error"]["code"], -32600);

    // Naming a session is optional: a request without one is served, and its answer names none
    // either. Only an id that the server doesn't know is refused.
    const RawAnswer without = call(f, rpc(5, "ping"));
    EXPECT_EQ(without.status, 200);
    EXPECT_EQ(without.header("mcp-session-id"), "");

    // The request is written out by hand because the helper above only posts. Ending the session
    // also removes its client, and from then on the id is as unknown as an invented one.
    const RawAnswer ended = sendAndRead(f.port(), "DELETE /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + bearer() +
                                                      "\r\nMcp-Session-Id: " + session + "\r\n\r\n");
    EXPECT_EQ(ended.status, 200);
    EXPECT_FALSE(f.server->clients().count(session));
    EXPECT_EQ(call(f, rpc(6, "ping"), {"Mcp-Session-Id: " + session}).status, 404);
}

TEST(MCPProtocol, SessionsExpireWhenIdleAndTheLeastRecentlyUsedGoesWhenFull) {
    auto time = std::chrono::steady_clock::now();
    MCPServer::Options options;
    // The server reads the time through this function, which refers to the local variable, so
    // adding to it ages the sessions without any waiting. The variable is declared before the
    // fixture so that it outlives the server.
    options.now = [&] { return time; };
    options.sessionCap = 3;
    ServerFixture f(options);
    auto open = [&] { return call(f, rpc(1, "initialize")).header("mcp-session-id"); };
    const std::string a = open();
    // 29 idle minutes are still within the limit, and 31 minutes after the last use are past it.
    time += std::chrono::minutes(29);
    EXPECT_EQ(call(f, rpc(2, "ping"), {"Mcp-Session-Id: " + a}).status, 200) << "use keeps it alive";
    time += std::chrono::minutes(31);
    EXPECT_EQ(call(f, rpc(3, "ping"), {"Mcp-Session-Id: " + a}).status, 404);
    EXPECT_FALSE(f.server->clients().count(a));

    // The first session has expired, so b, c and d fill the table of three. The seconds between
    // them give each use its own time, so there is just one least recently used session. The ping
    // to b moves it behind c and d in that order.
    const std::string b = open();
    time += std::chrono::seconds(1);
    const std::string c = open();
    time += std::chrono::seconds(1);
    const std::string d = open();
    time += std::chrono::seconds(1);
    EXPECT_EQ(call(f, rpc(4, "ping"), {"Mcp-Session-Id: " + b}).status, 200);
    time += std::chrono::seconds(1);
    const std::string e = open();  // the table is full: c, used least recently, goes
    EXPECT_EQ(call(f, rpc(5, "ping"), {"Mcp-Session-Id: " + c}).status, 404);
    for (const auto& kept : {b, d, e}) EXPECT_EQ(call(f, rpc(6, "ping"), {"Mcp-Session-Id: " + kept}).status, 200);
}

TEST(MCPProtocol, AnInitializeFloodPushesOutItsOwnSessionsBeforeAWorkingOne) {
    auto time = std::chrono::steady_clock::now();
    MCPServer::Options options;
    options.now = [&] { return time; };
    options.sessionCap = 4;
    ServerFixture f(options);
    auto open = [&] { return call(f, rpc(1, "initialize")).header("mcp-session-id"); };
    const std::string working = open();
    time += std::chrono::seconds(1);
    // This request after "initialize" is what sets the session apart from those of the flood,
    // which never make one.
    ASSERT_EQ(call(f, rpc(2, "ping"), {"Mcp-Session-Id: " + working}).status, 200);
    time += std::chrono::seconds(1);
    const std::string resting = open();
    time += std::chrono::seconds(1);
    ASSERT_EQ(call(f, rpc(3, "ping"), {"Mcp-Session-Id: " + resting}).status, 200);

    // Twenty sessions that never make a request after "initialize", the working one the least recently used.
    std::vector<std::string> flood;
    // The cap is 4 and two places are held by sessions that have worked, so the flood has two
    // places to itself. From its third session on, each new one pushes out the oldest of its own,
    // and the last two, 18 and 19, remain. Going by last use alone would drop the working session
    // first.
    for (int i = 0; i < 20; ++i) {
        time += std::chrono::seconds(1);
        flood.push_back(open());
    }
    for (const auto& id : {working, resting, flood.back()})
        EXPECT_EQ(call(f, rpc(4, "ping"), {"Mcp-Session-Id: " + id}).status, 200);
    EXPECT_EQ(call(f, rpc(5, "ping"), {"Mcp-Session-Id: " + flood.front()}).status, 404);
    EXPECT_TRUE(f.server->clients().count(working));

    // When every session has worked, the least recently used goes.
    time += std::chrono::minutes(10);
    // The order of the pings decides who goes: resting is first and so becomes the least recently
    // used. These four fill the table and have all made requests by now, so the rule that spares
    // working sessions no longer picks one out. Ten minutes are well within the idle limit, so
    // none of them is lost to age instead.
    for (const auto& id : {resting, flood[18], flood.back(), working}) {
        time += std::chrono::seconds(1);
        EXPECT_EQ(call(f, rpc(6, "ping"), {"Mcp-Session-Id: " + id}).status, 200);
    }
    const std::string newest = open();
    EXPECT_EQ(call(f, rpc(7, "ping"), {"Mcp-Session-Id: " + resting}).status, 404);
    for (const auto& id : {flood[18], flood.back(), working, newest})
        EXPECT_EQ(call(f, rpc(8, "ping"), {"Mcp-Session-Id: " + id}).status, 200);
}

TEST(MCPProtocol, MethodsAndNotificationsGetTheirEnvelopes) {
    ServerFixture f;
    addSimpleTools(f.tools);
    const auto list = call(f, rpc(1, "tools/list")).json();
    // Stops the test on a wrong count, since the next line looks at the first entry.
    ASSERT_EQ(list["result"]["tools"].size(), 2u);
    EXPECT_EQ(list["result"]["tools"][0]["name"], "get_project");
    EXPECT_EQ(call(f, rpc(2, "resources/list")).json()["result"], (nlohmann::json{{"resources", nlohmann::json::array()}}));
    EXPECT_EQ(call(f, rpc(3, "resources/templates/list")).json()["result"]["resourceTemplates"], nlohmann::json::array());
    EXPECT_EQ(call(f, rpc(4, "prompts/list")).json()["result"]["prompts"], nlohmann::json::array());
    const auto unknown = call(f, rpc(5, "nope")).json();
    EXPECT_EQ(unknown["error"]["code"], -32601);
    EXPECT_EQ(unknown["error"]["message"], "Method not found");
    // A request with an id but no method is answered as an unknown method. The id is text here,
    // which has to be accepted like a number.
    EXPECT_EQ(call(f, R"({"jsonrpc":"2.0","id":"text id"})").json()["error"]["code"], -32601);

    // Without an id the message is a notification, which expects no answer: it gets 202 and an
    // empty body. An unknown method therefore goes unreported here, while "nope" above, sent with
    // an id, gets its error.
    const RawAnswer note = call(f, R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    EXPECT_EQ(note.status, 202);
    EXPECT_TRUE(note.body.empty());
    EXPECT_EQ(call(f, R"({"jsonrpc":"2.0","method":"anything"})").status, 202) << "even an unknown one";
}

TEST(MCPProtocol, ToolCallsAnswerResultsAndToolErrorsButNeverJsonRpcErrors) {
    ServerFixture f;
    addSimpleTools(f.tools);
    const auto ok = call(f, toolCall(1, "get_project")).json();
    // The whole result is compared, so an additional field would fail too. The extra braces make
    // the content a list with one object in it.
    EXPECT_EQ(ok["result"], (nlohmann::json{{"content", {{{"type", "text"}, {"text", "live"}}}}, {"isError", false}}));
    const auto broken = call(f, toolCall(2, "broken")).json();
    EXPECT_EQ(broken["result"]["isError"], true);
    EXPECT_EQ(broken["result"]["content"][0]["text"], "It broke.");
    EXPECT_FALSE(broken.contains("error"));
    // A tool that doesn't exist is reported the same way as one that failed, as text in a result
    // that the agent can read.
    EXPECT_EQ(call(f, toolCall(3, "missing")).json()["result"]["content"][0]["text"], "No tool called missing.");

    // Without a model even a registered tool can't run, yet the call is still answered with a
    // result and not left hanging.
    f.server->setModel(nullptr);
    EXPECT_EQ(call(f, toolCall(4, "get_project")).json()["result"]["content"][0]["text"], "Lumivane isn't ready yet.");
}

TEST(MCPProtocol, DraftTokensReachTheirDraftAndStandInForTheKey) {
    ServerFixture f;
    addSimpleTools(f.tools);
    auto draft = MCPDraft::open(f.editor->project(), f.editor.get());
    const std::string path = "/mcp?draft=" + draft->token();

    // The last argument leaves out the key, so the token in the path is all that lets this request
    // in. The same token selects the draft, which is why the tool answers "draft".
    const RawAnswer keyless = call(f, toolCall(1, "get_project"), {}, path, false);
    EXPECT_EQ(keyless.status, 200);
    EXPECT_EQ(keyless.json()["result"]["content"][0]["text"], "draft");
    EXPECT_EQ(draft->calls(), 1);
    EXPECT_EQ(draft->lastTool(), "get_project");

    // The tools that only make sense live refuse, and the call still counts.
    for (const std::string tool : {"import_media", "auto_edit", "save_project", "export"}) {
        // None of these four tools is registered in this test, so the refusal has to come before
        // the tool is looked up; otherwise the text would be "No tool called import_media." and so
        // on. Export has a longer message of its own.
        const auto answer = call(f, toolCall(2, tool), {}, path, false).json();
        EXPECT_EQ(answer["result"]["content"][0]["text"],
                  tool == "export" ? "export isn't available while making a Magic edit; the person can export it when it's done."
                                   : tool + " isn't available while making a Magic edit.");
        EXPECT_EQ(answer["result"]["isError"], true);
        EXPECT_EQ(draft->lastTool(), tool);
    }

    // A draft's initialize issues a session, but registers no client.
    const RawAnswer init = call(f, rpc(3, "initialize"), {}, path, false);
    EXPECT_EQ(init.header("mcp-session-id").size(), 36u);
    EXPECT_TRUE(f.server->clients().empty());
    // The id is accepted although no client is listed for it, so being in clients() can't be the
    // condition for a draft's session.
    EXPECT_EQ(call(f, rpc(4, "ping"), {"Mcp-Session-Id: " + init.header("mcp-session-id")}, path, false).status, 200);

    draft->close();
    EXPECT_EQ(call(f, toolCall(5, "get_project"), {}, path, false).status, 401) << "a closed draft's token is no key";
    // With the key the request gets in, but a closed token must not fall back to the live project:
    // the agent would then go on editing what the person sees. It is told to stop instead.
    const auto stopped = call(f, toolCall(6, "get_project"), {}, path).json();
    EXPECT_EQ(stopped["result"]["content"][0]["text"], "This Magic edit was stopped or has finished. Stop now.");
    EXPECT_EQ(stopped["result"]["isError"], true);
}

TEST(MCPProtocol, TheSwitchStopsTheServerAndLeavesDraftsWorking) {
    ServerFixture f;
    addSimpleTools(f.tools);
    const std::string session = call(f, rpc(0, "initialize")).header("mcp-session-id");
    // The spy has to exist before the switch is turned, as it records only signals sent after it
    // was made.
    QSignalSpy running(f.server.get(), &MCPServer::runningChanged);
    // Switching off stores the choice in the preferences and stops listening, so there is no port
    // left to report.
    f.server->setEnabled(false);
    EXPECT_TRUE(f.server->clients().count(session)) << "switching off keeps the clients";
    EXPECT_EQ(f.preferences.boolValue("agentsEnabled"), false);
    EXPECT_FALSE(f.server->running());
    EXPECT_FALSE(f.server->listeningPort());
    EXPECT_GE(running.count(), 1);

    // An agent run of the assistant starts the listener itself while the switch is off.
    f.server->startListener(0);
    auto draft = MCPDraft::open(f.editor->project(), f.editor.get());
    const RawAnswer withDraft = call(f, rpc(1, "tools/list"), {}, "/mcp?draft=" + draft->token(), false);
    EXPECT_EQ(withDraft.status, 200);
    EXPECT_EQ(withDraft.json()["result"]["tools"].size(), 2u);
    // The right key is not enough while the switch is off, though the listener runs for the draft.
    // The status is 403 and not 401, because the key itself was accepted.
    const RawAnswer without = call(f, rpc(2, "tools/list"));
    EXPECT_EQ(without.status, 403);
    EXPECT_EQ(without.json()["error"]["code"], -32600);
    draft->close();

    ServerFixture stored(MCPServer::Options(), false);
    // The value has to be stored before the second server is made, since that server's switch is
    // read straight after construction. It borrows the fixture's preferences by pointer, so the
    // fixture must outlive it.
    stored.preferences.set("agentsEnabled", false);
    MCPServer::Options options;
    options.preferences = &stored.preferences;
    options.writesPortFile = false;
    EXPECT_FALSE(MCPServer(options).enabled()) << "a stored false keeps the switch off";
}

TEST(MCPProtocol, ADisconnectedClaudeAppIsToldSoAndOthersAreNot) {
    ServerFixture f;
    addSimpleTools(f.tools);
    f.preferences.set("claudeAppDisconnected", true);
    // The sender names itself in a header, and only this sender is refused while the preference is
    // set. The refusal repeats the request's id, 9, so that the app can match it to what it asked.
    const auto refused = call(f, rpc(9, "tools/list"), {"X-Lumivane-From: claude-app"}).json();
    EXPECT_EQ(refused["id"], 9);
    EXPECT_EQ(refused["error"]["code"], -32001);
    EXPECT_EQ(refused["error"]["message"],
              "Lumivane is disconnected from Claude. To use it again, connect Claude in Lumivane > Settings > Magic.");
    // A notification has no id to answer to, so it gets its 202 and no refusal even from the
    // disconnected app.
    EXPECT_EQ(call(f, R"({"jsonrpc":"2.0","method":"x"})", {"X-Lumivane-From: claude-app"}).status, 202);
    EXPECT_EQ(call(f, rpc(10, "tools/list"), {"X-Lumivane-From: codex"}).json()["result"]["tools"].size(), 2u);
    // The preference counts for each request as it comes: clearing it lets the next one through
    // without restarting the server.
    f.preferences.set("claudeAppDisconnected", false);
    EXPECT_TRUE(call(f, rpc(11, "tools/list"), {"X-Lumivane-From: claude-app"}).json().contains("result"));
}

TEST(MCPProtocol, DisplayNamesOfClients) {
    // "openai-codex" has to become Codex although it contains "openai" as well, so Codex must be
    // matched before ChatGPT. Letter case makes no difference to the match. The é takes two bytes
    // in UTF-8, so raising the first byte alone would not give "Élan". An empty name stays empty
    // here.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"claude-ai", "Claude"},   {"Claude Code", "Claude"}, {"openai-codex", "Codex"}, {"ChatGPT", "ChatGPT"},
        {"OpenAI agent", "ChatGPT"}, {"my_cool-agent", "My cool agent"}, {"", ""}, {"élan", "Élan"}};
    for (const auto& [name, shown] : cases) EXPECT_EQ(MCPServer::clientDisplayName(name), shown) << name;
}

TEST(MCPProtocol, ActivityPhrasesAndTheirLabels) {
    Project project;
    MediaAsset asset;
    asset.id = Uuid::random();
    // Names are held to 24 characters. This one is cut to its first 23 plus an ellipsis, giving "A
    // very long name of a c…", while the next asset's name has exactly 24 and stays whole.
    asset.name = "A very long name of a clip 31";  // 29 characters
    project.assets.push_back(asset);
    MediaAsset shortAsset;
    shortAsset.id = Uuid::random();
    shortAsset.name = "Exactly twenty-four char";
    project.assets.push_back(shortAsset);
    Clip title;
    title.id = Uuid::random();
    title.kind = ClipKind::text;
    // The line break has to come out as a space, since a phrase is a single line: "moving Hello
    // world".
    title.text.string = "Hello\nworld";
    Clip solid;
    solid.id = Uuid::random();
    solid.kind = ClipKind::solid;
    Clip orphan;
    orphan.id = Uuid::random();
    // This id belongs to no asset in the project, so the clip is called "Missing".
    orphan.assetID = Uuid::random();
    project.clips.push_back(title);
    project.clips.push_back(solid);
    project.clips.push_back(orphan);

    const auto id = [](const auto& x) { return x.id.string(); };
    // An empty optional means that the tool has no phrase, as with export. An id that can't be
    // read or isn't in the project only drops the name and leaves the verb, as in "studying". For
    // search_media the spoken words win over the picture when both are given, and a text of
    // nothing but spaces counts as none.
    const std::vector<std::tuple<std::string, nlohmann::json, std::optional<std::string>>> cases{
        {"look_at_media", {{"asset_id", id(asset)}}, "looking at A very long name of a c\u2026"},
        {"note_media", {{"asset_id", id(shortAsset)}}, "taking notes on Exactly twenty-four char"},
        {"analyze_media", {{"asset_id", "not an id"}}, "studying"},
        {"get_frame", {{"asset_id", id(shortAsset)}}, "checking a frame of Exactly twenty-four char"},
        {"get_frame", nlohmann::json::object(), "checking a frame"},
        {"get_transcript", {{"asset_id", id(shortAsset)}}, "reading what\u2019s said in Exactly twenty-four char"},
        {"search_media", {{"said", "hello"}, {"shows", "a dog"}}, "searching for \u201Chello\u201D"},
        {"search_media", nlohmann::json::object(), "searching for a shot"},
        {"search_media", {{"shows", "  "}}, "searching for a shot"},
        {"add_title", {{"text", "  A title that is much too long here  "}}, "adding the title \u201CA title that is much \u2026\u201D"},
        {"add_title", nlohmann::json::object(), "adding the title"},
        {"move_clip", {{"clip_id", id(title)}}, "moving Hello world"},
        {"trim_clip", {{"clip_id", id(solid)}}, "trimming Solid"},
        {"set_grade", {{"clip_id", id(orphan)}}, "grading Missing"},
        {"set_speed_ramp", {{"clip_id", Uuid::random().string()}}, "changing the speed of"},
        {"download_media", {{"name", "Song"}}, "downloading \u201CSong\u201D"},
        {"history", nlohmann::json::object(), "undoing a step"},
        {"add_track", nlohmann::json::object(), "arranging tracks"},
        {"get_project", nlohmann::json::object(), "reading the timeline"},
        {"export", nlohmann::json::object(), std::nullopt},
    };
    for (const auto& [tool, arguments, phrase] : cases)
        EXPECT_EQ(MCPServer::activityPhrase(tool, arguments, project), phrase) << tool << " " << arguments.dump();
}

TEST(MCPProtocol, DraftCallsShowTheirPhraseAndLiveCallsDoNot) {
    MCPServer::Options options;
    options.arguments = std::vector<std::string>{"lumivane", "--magic-ai"};
    ServerFixture f(options);
    addSimpleTools(f.tools);
    QSignalSpy scans(f.server.get(), &MCPServer::draftScan);

    // A live call leaves the activity untouched: the counter stays at 0, no phrase is set and no
    // scan is signalled.
    call(f, toolCall(1, "get_project"));
    EXPECT_EQ(f.magic.activityID(), 0);
    EXPECT_FALSE(f.magic.activity());
    EXPECT_EQ(scans.count(), 0);

    auto draft = MCPDraft::open(f.editor->project(), f.editor.get());
    // The same tool through a draft's token raises the counter to 1, sets the phrase and signals
    // one scan.
    call(f, toolCall(2, "get_project"), {}, "/mcp?draft=" + draft->token(), false);
    EXPECT_EQ(f.magic.activityID(), 1);
    EXPECT_EQ(f.magic.activity(), QString("reading the timeline"));
    EXPECT_EQ(scans.count(), 1);
    // The phrase goes 1.5 s after the call.
    EXPECT_TRUE(spinUntil([&] { return !f.magic.activity(); }, 60000));
    draft->close();
}

TEST(MCPProtocol, TheMagicAiSwitchWritesOneLinePerToolCall) {
    MCPServer::Options options;
    options.arguments = std::vector<std::string>{"lumivane", "--magic-ai"};
    ServerFixture f(options);
    addSimpleTools(f.tools);
    // The session is opened before the capture starts. Its client name, "claude-code", is shown as
    // Claude in the line for the first call.
    const std::string session = call(f, rpc(1, "initialize", {{"clientInfo", {{"name", "claude-code"}}}})).header("mcp-session-id");
    ::testing::internal::CaptureStderr();
    call(f, toolCall(2, "get_project"), {"Mcp-Session-Id: " + session});
    // No session is named here, so the call can't be tied to a client and the line shows a
    // question mark, even though Claude is connected.
    call(f, toolCall(3, "get_project"));
    // This ends the capture as well as reading it. Each call above waits for its answer, so both
    // lines have been written by now.
    const std::string lines = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("MCP CALL get_project live from Claude\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("MCP CALL get_project live from ?\n"), std::string::npos) << lines;
}

TEST(MCPProtocol, PerformRecordsOnADraftAndWaitsForABusyEditorLive) {
    MCPServer::Options options;
    // The server looks at a busy editor every 10 ms and gives up after 200 ms, which keeps the
    // refusal below quick.
    options.busyStep = std::chrono::milliseconds(10);
    options.busyLimit = std::chrono::milliseconds(200);
    ServerFixture f(options);
    const Project before = f.editor->project();
    auto widen = [] { return std::vector<MagicEdit>{MagicEdit::change("wider", [](Project& p) { p.width += 2; })}; };

    auto draft = MCPDraft::open(before, f.editor.get());
    std::optional<Result<Project>> drafted;
    // There is no spinning after this: on a draft the result has to be there as soon as perform
    // returns, since a draft has no busy editor to wait for.
    f.server->perform(widen(), f.editor.get(), std::nullopt, draft).then([&](Result<Project> r) { drafted.emplace(std::move(r)); });
    ASSERT_TRUE(drafted && drafted->ok());
    EXPECT_EQ(draft->project().width, before.width + 2);
    EXPECT_EQ(drafted->value(), draft->project());
    EXPECT_EQ(f.editor->project(), before) << "a draft never touches the live project";
    draft->close();

    f.magic.setBusy(true);
    std::optional<Result<Project>> refused;
    // A null draft selects the live editor. It stays busy for the whole limit here, so the edit is
    // refused and must leave the project as it was.
    f.server->perform(widen(), f.editor.get(), std::nullopt, nullptr).then([&](Result<Project> r) { refused.emplace(std::move(r)); });
    ASSERT_TRUE(spinUntil([&] { return refused.has_value(); }, 60000));
    ASSERT_FALSE(refused->ok());
    EXPECT_EQ(refused->error().message, "Lumivane is busy with another edit; try again in a moment.");
    EXPECT_EQ(f.editor->project(), before);

    std::optional<Result<Project>> applied;
    f.server->perform(widen(), f.editor.get(), std::nullopt, nullptr).then([&](Result<Project> r) { applied.emplace(std::move(r)); });
    // The editor is free again after 50 ms, well within the limit of 200 ms, so a later look finds
    // it free and the waiting edit lands. The timer fires only while spinUntil below runs the
    // event loop.
    QTimer::singleShot(50, [&] { f.magic.setBusy(false); });
    ASSERT_TRUE(spinUntil([&] { return applied.has_value(); }, 60000));
    ASSERT_TRUE(applied->ok());
    EXPECT_EQ(f.editor->project().width, before.width + 2);
    EXPECT_EQ(applied->value(), f.editor->project()) << "the project as the edit left it";
    // The edit has to land as a single step, so one undo brings back the project from before it,
    // and the refused edit must have left no step either.
    f.editor->undo();
    EXPECT_EQ(f.editor->project(), before) << "one undo step";
}

// A person's gesture under way on the live editor (a slider held) holds a live edit back until it ends:
// the gesture's later steps are not cut off into a step of their own, and the edit then lands on what
// the gesture left, as the step after it.
TEST(MCPProtocol, PerformOnTheLiveEditorWaitsForThePersonsGestureToEnd) {
    // The server's waits are put into this queue instead of a timer, so the test decides when each
    // look at the editor happens and can place the gesture's steps exactly between them. It is
    // declared before the fixture because the server's options refer to it.
    std::deque<std::function<void()>> looks;
    MCPServer::Options options;
    options.busyStep = std::chrono::milliseconds(50);
    options.busyLimit = std::chrono::milliseconds(1000);
    options.later = [&looks](std::chrono::milliseconds, std::function<void()> then) { looks.push_back(std::move(then)); };
    ServerFixture f(options, false);
    const Project before = f.editor->project();
    // One step of the held slider. Each step sets the height outright, so the last one counts, and
    // the gesture stays open until endLiveEdit.
    const auto drag = [&](std::int64_t height) { f.editor->liveEdit(false, [height](Project& p) { p.height = height; }); };
    std::optional<Result<Project>> applied;
    // The call's next look at the editor, and what follows from it: another wait, or the edit.
    const auto look = [&] {
        ASSERT_EQ(looks.size(), 1u);
        // The queue is emptied before the look runs, because the look may add the next wait to it.
        // Exactly one wait must be pending beforehand, so a second one queued by mistake would
        // fail.
        std::exchange(looks, {}).front()();
        ASSERT_TRUE(spinUntil([&] { return !looks.empty() || applied; }));
    };

    drag(before.height + 10);
    f.server->perform({MagicEdit::change("wider", [](Project& p) { p.width += 2; })}, f.editor.get(), std::nullopt, nullptr)
        .then([&](Result<Project> r) { applied.emplace(std::move(r)); });
    // An assertion that fails inside the lambda leaves only the lambda, so this wrapper is needed
    // to stop the test as well. The gesture is still open, so this look has to end in another
    // wait.
    ASSERT_NO_FATAL_FAILURE(look());
    drag(before.height + 20);
    EXPECT_FALSE(applied);
    EXPECT_EQ(f.editor->project().width, before.width) << "nothing lands under the gesture";
    // With the gesture closed, the next look finds the editor free and applies the edit to the
    // height the slider was left at, 20 over the start.
    f.editor->endLiveEdit();
    ASSERT_NO_FATAL_FAILURE(look());
    ASSERT_TRUE(applied && applied->ok());
    EXPECT_EQ(f.editor->project().width, before.width + 2);
    EXPECT_EQ(f.editor->project().height, before.height + 20);

    // Two steps are expected, the gesture and then the edit. Had the edit landed between the two
    // drags, the second drag would have become a step of its own.
    ASSERT_EQ(f.editor->history().undoStack().size(), 2u);
    f.editor->undo();
    EXPECT_EQ(f.editor->project().width, before.width) << "the edit goes first";
    EXPECT_EQ(f.editor->project().height, before.height + 20);
    f.editor->undo();
    EXPECT_EQ(f.editor->project(), before) << "then the whole gesture";
}

}  // namespace
}  // namespace lumivane
