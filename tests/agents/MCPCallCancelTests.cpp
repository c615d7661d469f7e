// Tool calls whose callers give up: over the real socket, a call that waits while a person holds a slider
// is dropped with nothing applied when its connection closes or its client cancels it; a call whose edit
// has begun finishes as one undo step.
#include <gtest/gtest.h>

#include <deque>
#include <future>

#include "ServerTestSupport.h"
#include "agents/tools/MCPTools.h"

namespace lumivane {
namespace {

using namespace testsupport;

// A server with the program's tools over a video clip with its sound, whose waits for the editor are
// looks the test runs by hand, and a person dragging the sound's Volume slider.
struct WaitingCalls {
    std::deque<std::function<void()>> looks;
    ServerFixture f{[this] {
        MCPServer::Options options;
        options.busyStep = std::chrono::milliseconds(50);
        options.busyLimit = std::chrono::milliseconds(60000);
        options.later = [this](std::chrono::milliseconds, std::function<void()> then) { looks.push_back(std::move(then)); };
        return options;
    }()};
    ClipWithSound clip{*f.editor};
    const Uuid picture = clip.picture;
    const Project before = clip.before;

    WaitingCalls() { MCPTools::registerAll(f.tools); }

    void drag(double gain) { clip.drag(*f.editor, gain); }
    std::string duplicate(int id, const std::vector<std::string>& headers = {}) {
        std::vector<std::string> lines = headers;
        lines.push_back(bearer());
        return post(f.port(), toolCall(id, "duplicate_clip", {{"clip_id", picture.string()}}), lines);
    }
    // A client on its own thread that sends the request and reads the answer to the close; `hangUp`
    // closes its side first when the test says so.
    struct Client {
        int fd = -1;
        std::future<RawAnswer> answer;
        std::promise<bool> leave;
    };
    std::unique_ptr<Client> send(const std::string& request, bool mayLeave = false) {
        auto client = std::make_unique<Client>();
        client->fd = connectTo(f.port());
        ::send(client->fd, request.data(), request.size(), MSG_NOSIGNAL);
        if (mayLeave) return client;
        client->answer = std::async(std::launch::async, [fd = client->fd] {
            RawAnswer a = readAnswer(fd);
            ::close(fd);
            return a;
        });
        return client;
    }
    // A new session of a client of that name.
    std::string session(const std::string& name) {
        return sendAndRead(f.port(), post(f.port(), rpc(100, "initialize", {{"clientInfo", {{"name", name}}}}), {bearer()}))
            .header("mcp-session-id");
    }
    // The client's "notifications/cancelled" of the request, in session `of` (none when empty); the status.
    int cancel(const nlohmann::json& requestID, const std::string& of) {
        nlohmann::json note = {{"jsonrpc", "2.0"}, {"method", "notifications/cancelled"},
                               {"params", {{"requestId", requestID}, {"reason", "timed out"}}}};
        std::vector<std::string> headers = {bearer()};
        if (!of.empty()) headers.push_back("Mcp-Session-Id: " + of);
        return sendAndRead(f.port(), post(f.port(), note.dump(), headers)).status;
    }
    static bool ready(std::future<RawAnswer>& answer) { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    // Runs the looks that are due, as the timer would.
    void lookNow() {
        for (auto& look : std::exchange(looks, {})) look();
        QCoreApplication::processEvents();
    }
    void lookUntilQuiet() {
        while (!looks.empty()) lookNow();
    }
    std::size_t steps() const { return f.editor->history().undoStack().size(); }
};

// Two agents duplicate the clip while the slider is held. One client gives up and closes its
// connection; the other stays. At the release only the one still waited for lands, at its first look,
// after the drag's step; the one that left applied nothing and left nothing waiting.
TEST(MCPCallCancel, ACallWhoseConnectionClosesWhileItWaitsIsDroppedWithNothingApplied) {
    WaitingCalls w;
    w.drag(-3);
    auto leaving = w.send(w.duplicate(1), true);
    auto staying = w.send(w.duplicate(2));
    ASSERT_TRUE(spinUntil([&] { return w.f.server->callsWaiting() == 2; }));
    ::close(leaving->fd);
    ASSERT_TRUE(spinUntil([&] { return w.f.server->callsWaiting() == 1; })) << "the closed call is dropped at once";
    w.drag(-6);
    EXPECT_EQ(w.f.editor->project().clips.size(), 2u);

    w.f.editor->endLiveEdit();
    w.lookNow();
    ASSERT_TRUE(spinUntil([&] { return WaitingCalls::ready(staying->answer); }));
    const RawAnswer answer = staying->answer.get();
    ASSERT_EQ(answer.status, 200);
    EXPECT_FALSE(answer.json()["result"]["isError"].get<bool>()) << answer.body;
    w.lookUntilQuiet();
    EXPECT_EQ(w.f.server->callsWaiting(), 0);
    EXPECT_EQ(w.f.editor->project().clips.size(), 4u) << "one copy, of the call still waited for";
    EXPECT_EQ(w.steps(), 2u) << "the drag, then the copy";
    w.f.editor->undo();
    w.f.editor->undo();
    EXPECT_EQ(w.f.editor->project(), w.before);
}

// A client cancels its waiting call with "notifications/cancelled". Cancels that name another request,
// another session or none change nothing; the right one drops the call, whose connection then closes
// without an answer, and the next call, after the release, runs at once.
TEST(MCPCallCancel, ACallItsClientCancelsWhileItWaitsIsDroppedWithoutAnAnswer) {
    WaitingCalls w;
    const std::string mine = w.session("claude-code"), other = w.session("codex");

    w.drag(-3);
    auto waiting = w.send(w.duplicate(7, {"Mcp-Session-Id: " + mine}));
    ASSERT_TRUE(spinUntil([&] { return w.f.server->callsWaiting() == 1; }));
    EXPECT_EQ(w.cancel(8, mine), 202);
    EXPECT_EQ(w.cancel("7", mine), 202);
    EXPECT_EQ(w.cancel(7, other), 202);
    EXPECT_EQ(w.cancel(7, ""), 202);
    ASSERT_EQ(w.looks.size(), 1u);
    w.lookNow();
    ASSERT_TRUE(spinUntil([&] { return !w.looks.empty(); }));
    EXPECT_EQ(w.f.server->callsWaiting(), 1) << "still waiting";

    EXPECT_EQ(w.cancel(7, mine), 202);
    ASSERT_TRUE(spinUntil([&] { return WaitingCalls::ready(waiting->answer); }));
    EXPECT_EQ(waiting->answer.get().status, 0) << "no answer to a cancelled request";
    EXPECT_EQ(w.f.server->callsWaiting(), 0);

    w.drag(-6);
    w.f.editor->endLiveEdit();
    w.lookUntilQuiet();
    EXPECT_EQ(w.f.editor->project().clips.size(), 2u) << "nothing of the cancelled call";
    EXPECT_EQ(w.steps(), 1u) << "the drag alone";

    const RawAnswer next = sendAndRead(w.f.port(), w.duplicate(9, {"Mcp-Session-Id: " + mine}));
    ASSERT_EQ(next.status, 200);
    EXPECT_FALSE(next.json()["result"]["isError"].get<bool>()) << next.body;
    EXPECT_TRUE(w.looks.empty()) << "the next call does not wait";
    EXPECT_EQ(w.f.editor->project().clips.size(), 4u);
    EXPECT_EQ(w.steps(), 2u);
}

// Clients without a session (curl, small scripts) all stand in the empty one, and a cancel comes on a
// connection of its own: a cancel without a session drops no call, and one with a session reaches only
// that session's calls. Two session-less clients and one with a session each wait with id 1.
TEST(MCPCallCancel, ACancelReachesOnlyTheCallsOfItsOwnSession) {
    WaitingCalls w;
    const std::string mine = w.session("claude-code"), other = w.session("codex");
    w.drag(-3);
    auto curl = w.send(w.duplicate(1));
    auto script = w.send(w.duplicate(1));
    auto inSession = w.send(w.duplicate(1, {"Mcp-Session-Id: " + mine}));
    ASSERT_TRUE(spinUntil([&] { return w.f.server->callsWaiting() == 3; }));
    EXPECT_EQ(w.cancel(1, ""), 202);
    EXPECT_EQ(w.cancel(1, other), 202);
    EXPECT_EQ(w.cancel(1, mine), 202);
    ASSERT_TRUE(spinUntil([&] { return WaitingCalls::ready(inSession->answer); }));
    EXPECT_EQ(inSession->answer.get().status, 0) << "the session's own call is dropped";
    EXPECT_EQ(w.f.server->callsWaiting(), 2) << "the session-less calls still wait";

    w.f.editor->endLiveEdit();
    w.lookNow();
    for (auto* client : {&curl, &script}) {
        ASSERT_TRUE(spinUntil([&] { return WaitingCalls::ready((*client)->answer); }));
        const RawAnswer answer = (*client)->answer.get();
        ASSERT_EQ(answer.status, 200) << "a session-less call is carried out";
        EXPECT_FALSE(answer.json()["result"]["isError"].get<bool>()) << answer.body;
    }
    w.lookUntilQuiet();
    EXPECT_EQ(w.f.server->callsWaiting(), 0);
    EXPECT_EQ(w.steps(), 3u) << "the drag, then a copy for each session-less call";
    EXPECT_EQ(w.f.editor->project().clips.size(), 4u) << "the second copy lands where the first did";
}

// A client that ends its own side once its request is sent, and then reads: a call that only reads still
// gets its answer; one that waits behind the slider is taken for given up and dropped, and its answer
// says that nothing was changed.
TEST(MCPCallCancel, APeerThatOnlyEndsItsSideStillReadsItsAnswer) {
    WaitingCalls w;
    const auto halfClosed = [&](const std::string& request) {
        return whileServing([port = w.f.port(), request] {
            const int fd = connectTo(port);
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
            RawAnswer answer = readAnswer(fd);
            ::close(fd);
            return answer;
        });
    };
    w.drag(-3);
    const RawAnswer read = halfClosed(post(w.f.port(), toolCall(1, "get_project"), {bearer()}));
    ASSERT_EQ(read.status, 200);
    EXPECT_FALSE(read.json()["result"]["isError"].get<bool>()) << read.body;

    const RawAnswer waited = halfClosed(w.duplicate(2));
    ASSERT_EQ(waited.status, 200);
    EXPECT_TRUE(waited.json()["result"]["isError"].get<bool>());
    EXPECT_EQ(waited.json()["result"]["content"][0]["text"],
              "This call was cancelled before its edit began; nothing was changed.");
    w.f.editor->endLiveEdit();
    w.lookUntilQuiet();
    EXPECT_EQ(w.f.editor->project().clips.size(), 2u);
}

// Once a call's edit has begun (its show plays), neither a closed connection nor a cancel stops it: the
// edit lands as one undo step and the call answers.
TEST(MCPCallCancel, ACallWhoseEditHasBegunFinishesAsOneStep) {
    for (const auto why : {MCPCallCancel::Why::closed, MCPCallCancel::Why::asked}) {
        WaitingCalls w;
        std::function<void()> endShow;
        w.f.server->setPerformer([&endShow](std::vector<MagicEdit> edits, EditorModel* model,
                                            std::optional<MCPClient>) -> Task<Result<Project>> {
            co_await awaitCompletion<bool>([&endShow](std::function<void(bool)> done) { endShow = [done] { done(true); }; });
            model->commitMagicEdits(edits);
            co_return model->project();
        });
        auto cancel = std::make_shared<MCPCallCancel>();
        std::optional<MCPToolOutcome> outcome;
        w.f.server->call("duplicate_clip", {{"clip_id", w.picture.string()}}, w.f.editor.get(), std::nullopt, nullptr, cancel)
            .then([&](MCPToolOutcome o) { outcome = std::move(o); });
        ASSERT_TRUE(spinUntil([&] { return endShow != nullptr; }));
        EXPECT_FALSE(cancel->cancel(why)) << "too late to cancel";
        endShow();
        ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }));
        EXPECT_TRUE(outcome->ok());
        EXPECT_FALSE(cancel->dropped());
        EXPECT_EQ(w.f.editor->project().clips.size(), 4u);
        EXPECT_EQ(w.steps(), 1u);
    }
}

}  // namespace
}  // namespace lumivane
