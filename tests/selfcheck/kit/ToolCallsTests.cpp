// In-process tool calls, answer readers, drafts and the launcher probe. The calls go through the program's
// own tool server with the program's tools and two of the tests' own: one that answers with the text it is
// given, and one that answers only when a test lets it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <utility>

#include "agents/AgentConnect.h"
#include "agents/MCPDraft.h"
#include "agents/tools/MCPTools.h"
#include "editor/EditorModel.h"
#include "platform/TempFolder.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/SelfTestEditor.h"
#include "selfcheck/kit/ToolCalls.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// The silent tool's completion, kept until a test gives it, and what the tool calls once it has ended.
std::function<void(int)>& silentCompletion() {
    // One slot for the whole process: the tool fills it from inside its call, and the test that
    // made the call takes the completion out later.
    static std::function<void(int)> completion;
    return completion;
}
std::function<void(bool)>& silentEnded() {
    static std::function<void(bool)> ended;
    return ended;
}

// Safe to run before each test: kit_answer is the mark that the tools are in place. The program's
// own tools have their own check, as tests elsewhere in the same process may have registered them.
void ensureTools() {
    MCPToolRegistry& tools = MCPToolRegistry::shared();
    if (tools.find("kit_answer")) return;
    if (!tools.find("set_transform")) MCPTools::registerAll(tools);
    tools.add({{"name", "kit_answer"}}, [](MCPToolCall call) -> Task<MCPToolOutcome> {
        // A call without "text" is answered with an empty text.
        co_return MCPContent{MCPToolRegistry::text(call.arguments.value("text", ""))};
    });
    tools.add({{"name", "kit_silent"}}, [](MCPToolCall) -> Task<MCPToolOutcome> {
        // A completion that comes only when a test gives it.
        co_await awaitCompletion<int>([](std::function<void(int)> done) { silentCompletion() = std::move(done); });
        // The slot is emptied before the call, so the callback runs once and does not linger for a
        // later test. With no callback set the tool just ends.
        if (const auto ended = std::exchange(silentEnded(), nullptr)) ended(true);
        co_return MCPContent{};
    });
}

class ToolCalls : public ::testing::Test {
protected:
    void SetUp() override { ensureTools(); }
    // GoogleTest builds a new fixture for each test, so each gets an editor of its own, while the
    // registry stays shared.
    std::unique_ptr<EditorModel> editor = makeSelfTestEditor();
};

TEST(ToolAnswers, AddedItemIDsByTheirRules) {
    struct Case {
        const char* answer;
        // added is what addedItemID should give for the answer, first what firstAddedID should
        // give.
        std::optional<std::string> added, first;
    };
    // addedItemID takes the first entry of an "added" list, an "added" object, the first entry of
    // a bare list, or else the answer itself. firstAddedID accepts only the "added" list, so
    // {"added": {"id": "c"}} gives "c" and nothing. An empty list gives nothing from either.
    const Case cases[] = {
        {R"({"added": [{"id": "a"}, {"id": "b"}]})", "a", "a"},    {R"({"added": {"id": "c"}})", "c", std::nullopt},
        {R"({"id": "d", "name": "x"})", "d", std::nullopt},        {R"([{"id": "e"}, {"id": "f"}])", "e", std::nullopt},
        {R"({"added": []})", std::nullopt, std::nullopt},          {R"([])", std::nullopt, std::nullopt},
        {R"({"added": [1, 2], "id": "g"})", "g", std::nullopt},     // not a list of objects: the answer itself
        {R"({"added": [{"id": 7}]})", std::nullopt, std::nullopt},  // an id that is not a text
    };
    for (const Case& c : cases) {
        const Json answer = Json::parse(c.answer);
        EXPECT_EQ(addedItemID(answer), c.added) << c.answer;
        EXPECT_EQ(firstAddedID(answer), c.first) << c.answer;
    }
    EXPECT_EQ(addedItemID(std::nullopt), std::nullopt);
}

TEST_F(ToolCalls, OutcomesOfAnswersAndErrors) {
    const ToolOutcome unknown = runToolLive("nope", Json::object(), *editor);
    EXPECT_FALSE(unknown.result);
    EXPECT_EQ(unknown.error, "No tool called nope.");

    // Here 42 and the quoted string are valid JSON but neither an object nor a list, so they are
    // no result. They are no error either: the tool did answer.
    for (const char* text : {"just words", "42", "\"a string\"", ""}) {
        const ToolOutcome plain = runToolLive("kit_answer", {{"text", text}}, *editor);
        EXPECT_FALSE(plain.result) << text;
        EXPECT_FALSE(plain.error) << text;
    }
    const ToolOutcome object = runToolLive("kit_answer", {{"text", R"({"id": "x"})"}}, *editor);
    // The JSON library reads a braced list of pairs that start with a text as an object, and {1,
    // 2} as an array.
    EXPECT_EQ(object.result, Json({{"id", "x"}}));
    EXPECT_FALSE(object.error);
    EXPECT_EQ(runToolLive("kit_answer", {{"text", "[1, 2]"}}, *editor).result, Json({1, 2}));
}

TEST_F(ToolCalls, ACallNotAnsweredWithinItsLimitIsAFailure) {
    // The tool waits for a completion nobody has given, so the limit runs out however fast the
    // machine is.
    const ToolOutcome silent = runToolLive("kit_silent", Json::object(), *editor, 1ms);
    EXPECT_FALSE(silent.result);
    ASSERT_TRUE(silent.error);
    EXPECT_EQ(*silent.error, "The tool kit_silent did not answer in time.");

    // Its answer coming after all is dropped, and the call ends: nothing of it stays behind.
    ASSERT_TRUE(silentCompletion());
    const auto ended = awaitCompletion<bool>(
        [](std::function<void(bool)> done) {
            // The callback goes in before the completion is given, because giving it may resume
            // the tool at once and the end would then be missed. The 0 is only a value to resume
            // with; the tool ignores it.
            silentEnded() = std::move(done);
            std::exchange(silentCompletion(), nullptr)(0);
        },
        std::chrono::milliseconds(60000));
    EXPECT_EQ(ended, true);
}

TEST_F(ToolCalls, DraftCallsWorkOnTheDraftUntilItsTokenIsRemoved) {
    Project project;
    project.clips.push_back(selfTestClip(ClipKind::solid, project.videoTracks[0].id, std::nullopt, 0, 2));
    // The clip has to be in the live project before the draft is opened from it, or the draft
    // would not know the id.
    editor->load(project, std::nullopt, false);
    auto draft = MCPDraft::open(editor->project(), editor.get());
    const Json arguments = {{"clip_id", project.clips[0].id.string()}, {"scale", 0.5}};
    const ToolOutcome inDraft = runToolInDraft("set_transform", arguments, *editor, draft);
    EXPECT_FALSE(inDraft.error) << inDraft.error.value_or("");
    EXPECT_FALSE(editor->project().clips[0].transform) << "the live project is left alone";
    // The same arguments with a null draft reach the live editor, so the clip left alone above now
    // gets its transform.
    EXPECT_EQ(runToolCall("set_transform", arguments, nullptr, *editor).error, std::nullopt);
    EXPECT_TRUE(editor->project().clips[0].transform) << "no draft: the live editor";

    ASSERT_TRUE(MCPDraft::find(draft->token()));
    // This ends the lookup by token, not the draft object: its token is still read on the next
    // line.
    removeDraftToken(*draft);
    EXPECT_FALSE(MCPDraft::find(draft->token()));
}

TEST(ToolEffects, HelloTitleStyleAndSolidColour) {
    Clip title = selfTestClip(ClipKind::text, Uuid(), std::nullopt, 0, 1);
    title.text.string = "Hello";
    title.text.size = 80;
    // Red 1 and green 0 are what count here; 0.7 and 0.5 are the blue and alpha that may take
    // other values.
    title.text.color = {1, 0, 0.7, 0.5};
    title.text.x = 0.3;
    title.text.y = 0.9;
    title.text.bold = false;
    EXPECT_TRUE(hasHelloTitleStyle(title)) << "blue, alpha and y are not looked at";
    // Each copy changes one thing, so each refusal can be traced to it: bold, a green of 0.01, or
    // a small h.
    Clip bold = title;
    bold.text.bold = true;
    Clip green = title;
    green.text.color.g = 0.01;
    Clip hello = title;
    hello.text.string = "hello";
    for (const Clip& c : {bold, green, hello}) EXPECT_FALSE(hasHelloTitleStyle(c)) << c.text.string;

    Clip solid = selfTestClip(ClipKind::solid, Uuid(), std::nullopt, 0, 1);
    // Colour parts run from 0 to 1, so each byte is divided by 255. The alpha of 0.2 does not
    // matter to the predicate.
    solid.color = {0x44 / 255.0, 0x55 / 255.0, 0x66 / 255.0, 0.2};
    EXPECT_TRUE(isSolidOf445566(solid));
    Clip text = solid;
    text.kind = ClipKind::text;
    EXPECT_FALSE(isSolidOf445566(text));
    // One step of 1/255 in blue is already too far off.
    solid.color.b = 0x67 / 255.0;
    EXPECT_FALSE(isSolidOf445566(solid));
}

TEST(AgentApps, TestHomeAndOpeningInClaude) {
    AgentConnect connect;
    // Set to false first, so that the true below can come only from useTestHome.
    connect.openInClaude = false;
    useTestHome(connect, "/made/up/home");
    EXPECT_EQ(connect.paths.home, fs::path("/made/up/home"));
    EXPECT_TRUE(connect.openInClaude);
}

fs::path script(const testsupport::TempFolder& folder, const std::string& name, const std::string& text) {
    const fs::path path = folder.path() / name;
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before anyone runs it.
    std::ofstream(path) << text;
    return path;
}

TEST(LauncherProbe, AnEchoingLauncherGivesTheRequestLineBack) {
    testsupport::TempFolder folder;
    // cat copies its input to its output, so the answer is the request exactly as the launcher
    // received it.
    const auto answer = launcherProbe(script(folder, "echo.sh", "cat\n"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 123u);
    EXPECT_EQ(*answer, launcherProbeRequest);
    // Empty text and no answer are different results: a launcher that ran and wrote nothing gives
    // "", whatever its exit code.
    EXPECT_EQ(launcherProbe(script(folder, "quiet.sh", "exit 3\n")), std::string()) << "a failing script wrote nothing";
    // The octal escapes are the bytes FF and FE, which never occur in UTF-8, so there is no text
    // to return.
    EXPECT_EQ(launcherProbe(script(folder, "bytes.sh", "printf '\\377\\376'\n")), std::nullopt) << "not UTF-8";
    // The script closes its input before it writes, so sending the request may fail. What it
    // printed must be returned all the same.
    EXPECT_EQ(launcherProbe(script(folder, "deaf.sh", "exec 0<&-\nprintf ok\n")), "ok") << "input closed early";
}

TEST(LauncherProbe, AHangingLauncherIsStoppedAtTheLimitWithWhatItWrote) {
    // The pretend clock reaches the limit once the launcher has written its part and started to hang, so
    // nothing here depends on how fast the machine is.
    testsupport::TempFolder folder;
    // The script makes this file after its printf, so once it exists "partial" has been written.
    const fs::path wrote = folder.path() / "wrote";
    const fs::path launcher =
        script(folder, "hang.sh", "printf partial\ntouch '" + wrote.string() + "'\nsleep 600 &\nwait\n");
    const auto start = std::chrono::steady_clock::now();
    // Time stands still at start until the marker appears, then jumps an hour, far past the 30 s
    // limit. The script's sleep runs in the background under wait, so both the shell and its child
    // are still there when the limit comes.
    const ProbeClock clock = [&] { return fs::exists(wrote) ? start + std::chrono::hours(1) : start; };
    EXPECT_EQ(launcherProbe(launcher, 30s, clock), "partial");
}

}  // namespace
}  // namespace lumivane
