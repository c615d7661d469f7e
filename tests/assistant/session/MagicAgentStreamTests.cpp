// The agents' event streams, fed in awkward pieces.

#include <gtest/gtest.h>

#include "assistant/session/SessionTestSupport.h"

namespace lumivane {
namespace {

using testsupport::SessionFixture;
using Kind = MagicAgentKind;

// A session whose run has got as far as the child's launch, for the stream alone.
struct StreamFixture : SessionFixture {
    explicit StreamFixture(Kind kind) {
        session->setAgent(kind);
        session->resetStream();
    }
    // Feeds the text cut at each of the given byte offsets.
    void feed(const std::string& text, std::vector<std::size_t> cuts, Kind kind) {
        std::size_t from = 0;
        // Makes the last piece run to the end, so n cuts give n + 1 pieces: cuts 3 and 5 in 8
        // bytes give 0-3, 3-5 and 5-8. The cuts must ascend and stay within the text, as a piece's
        // length is its cut minus the one before.
        cuts.push_back(text.size());
        for (const std::size_t cut : cuts) {
            session->takeOutput(QByteArray(text.data() + from, static_cast<qsizetype>(cut - from)), kind);
            from = cut;
        }
    }
    std::vector<QString> statuses;
    void watch() {
        QObject::connect(session.get(), &MagicAgent::statusChanged, [this] { statuses.push_back(session->status().value_or("")); });
    }
};

TEST(MagicAgentStreamTest, ClaudeTranscriptInAwkwardPieces) {
    StreamFixture f(Kind::claude);
    f.watch();
    const std::string transcript =
        R"({"type":"system","subtype":"init"})" "\n"
        R"({"type":"assistant","message":{"content":[{"type":"text","text":"Looking at the timeline"},{"type":"tool_use","name":"mcp__lumivane__get_timeline"}]}})" "\n"
        "not json\n"
        "\n"
        "[1,2]\n"
        R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"mcp__lumivane__list_media"},{"type":"tool_use","name":"mcp__lumivane__add_clip"},{"type":"text","text":"Added the café shot ✓"}]}})" "\n"
        R"({"type":"assistant","message":{"content":[{"type":"tool_use"},{"type":"text","text":""}]}})" "\n"
        R"({"type":"assistant","message":{"content":"text"}})" "\n"
        R"({"type":"result","subtype":"success","is_error":false,"result":"Added the café shot ✓"})" "\n";
    // Inside "é" (two bytes), one event over three pieces, and two events in one piece.
    const std::size_t accent = transcript.find("café") + 4;
    // Start of the first assistant event; cuts 10 and 60 bytes into it spread it over three
    // pieces.
    const std::size_t second = transcript.find("{\"type\":\"assistant\"");
    // The last cut, five bytes before the end, falls inside the three-byte check mark, so that
    // character arrives split too.
    f.feed(transcript, {second + 10, second + 60, accent, transcript.size() - 5}, Kind::claude);

    EXPECT_EQ(f.session->lastMessage().toStdString(), "Added the café shot ✓");
    EXPECT_FALSE(f.session->failure()) << "a success is no failure, even with a result text";
    ASSERT_EQ(f.statuses.size(), 2u) << "one status per event, its last tool call; a nameless one changes nothing";
    EXPECT_EQ(f.statuses[0].toStdString(), "Claude is " + std::string(activityWord("get_timeline")));
    // The second event names list_media before add_clip, and just the latter reaches the status
    // and the log, without its mcp__lumivane__ prefix.
    EXPECT_EQ(f.statuses[1].toStdString(), "Claude is " + std::string(activityWord("add_clip")));
    EXPECT_EQ(f.log, (std::vector<std::string>{"MAGIC AI tool get_timeline\n", "MAGIC AI tool add_clip\n"}));
    EXPECT_EQ(f.session->pendingBytes(), 0u);
}

TEST(MagicAgentStreamTest, ClaudeFailures) {
    struct Case {
        const char* events;
        std::optional<std::string> failure;
    };
    // A result that is a string becomes the failure text. Without one the agent's last message
    // serves, so a result of 7 gives "So far so good", and without that it is "Claude stopped"
    // with the subtype, or "error" if there is none. An is_error of true outweighs the subtype
    // success, but the string "true" doesn't count as a flag, and an event without a type is
    // ignored.
    const Case cases[] = {
        {R"({"type":"result","subtype":"error_max_turns"})", "Claude stopped (error_max_turns)."},
        {R"({"type":"result"})", "Claude stopped (error)."},
        {R"({"type":"result","is_error":true,"subtype":"success","result":"Rate limited"})", "Rate limited"},
        {R"({"type":"assistant","message":{"content":[{"type":"text","text":"So far so good"}]}})" "\n"
         R"({"type":"result","subtype":"error_during_execution","result":7})", "So far so good"},
        {R"({"type":"result","subtype":"success","is_error":"true"})", std::nullopt},
        {R"({"subtype":"error"})", std::nullopt},
    };
    for (const Case& c : cases) {
        StreamFixture f(Kind::claude);
        // An event is taken once its line feed arrives, so the feed is appended here.
        f.session->takeOutput(QByteArray(c.events) + "\n", Kind::claude);
        EXPECT_EQ(f.session->failure() ? std::optional(f.session->failure()->toStdString()) : std::nullopt, c.failure)
            << c.events;
    }
}

TEST(MagicAgentStreamTest, CodexTranscriptAndFailures) {
    StreamFixture f(Kind::chatgpt);
    f.watch();
    const std::string transcript =
        R"({"type":"thread.started","thread_id":"t"})" "\n"
        R"({"type":"item.started","item":{"type":"mcp_tool_call","tool":"add_clip"}})" "\n"
        R"({"type":"item.started","item":{"type":"mcp_tool_call"}})" "\n"
        R"({"type":"item.completed","item":{"type":"agent_message","text":"Put the beach shot first — done."}})" "\n"
        R"({"type":"item.completed","item":{"type":"agent_message","text":""}})" "\n"
        R"({"type":"error","message":"Reconnecting… 1/5"})" "\n"
        R"({"type":"error"})" "\n";
    // The dash has three bytes, and the cuts after its first and second deliver them in three
    // separate pieces.
    const std::size_t dash = transcript.find("—") + 1;
    f.feed(transcript, {3, dash, dash + 1}, Kind::chatgpt);
    // The empty message that follows leaves the earlier text in place.
    EXPECT_EQ(f.session->lastMessage().toStdString(), "Put the beach shot first — done.");
    EXPECT_EQ(f.session->failure().value_or("none").toStdString(), "Reconnecting… 1/5")
        << "an error without message leaves the earlier failure";
    ASSERT_EQ(f.statuses.size(), 2u);
    // Unlike in Claude's stream, a tool call without a name still sets a status here, with the
    // word for an empty name.
    EXPECT_EQ(f.statuses[1].toStdString(), "ChatGPT is " + std::string(activityWord("")));

    // A turn.failed event replaces the earlier failure even without a message, while the bare
    // error event above left it alone.
    f.session->takeOutput(R"({"type":"turn.failed"})" "\n", Kind::chatgpt);
    EXPECT_EQ(f.session->failure().value_or("none").toStdString(), "ChatGPT stopped.");
    f.session->takeOutput(R"({"type":"turn.failed","error":{"message":"Usage limit reached"}})" "\n", Kind::chatgpt);
    EXPECT_EQ(f.session->failure().value_or("none").toStdString(), "Usage limit reached");
}

TEST(MagicAgentStreamTest, AnOverlongLineIsDroppedUpToItsLineFeed) {
    StreamFixture f(Kind::claude);
    const QByteArray piece(4096, 'x');
    // Rounding down and adding 2 takes the total past the limit by more than 4096 bytes, whatever
    // the remainder.
    const std::size_t pieces = MagicAgent::lineLimit / 4096 + 2;
    f.session->takeOutput(R"({"type":"result","subtype":"success","result":"before"})" "\n{\"type\":\"result\",", Kind::claude);
    for (std::size_t i = 0; i < pieces; ++i) f.session->takeOutput(piece, Kind::claude);
    EXPECT_LE(f.session->pendingBytes(), MagicAgent::lineLimit) << "the long line is not kept";
    // The line feed after "lost" ends the dropped line, and the event behind it in the same piece
    // must be read, so "after" has to replace "before".
    f.session->takeOutput("\"result\":\"lost\"}\n" R"({"type":"result","subtype":"success","result":"after"})" "\n",
                          Kind::claude);
    EXPECT_EQ(f.session->lastMessage(), "after");
    EXPECT_EQ(f.session->pendingBytes(), 0u);
}

TEST(MagicAgentStreamTest, ALineAtTheLimitSpanningManyChunksIsRead) {
    const std::string head = R"({"type":"result","subtype":"success","result":")";
    const std::string next = R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"add_clip"}]}})" "\n";
    struct Case {
        std::size_t length;
        bool read;
    };
    // The limit is inclusive and doesn't count the line feed.
    for (const Case c : {Case{MagicAgent::lineLimit, true}, Case{MagicAgent::lineLimit + 1, false}}) {
        SCOPED_TRACE(c.length);
        StreamFixture f(Kind::claude);
        f.watch();
        // The 2 is for the closing quote and brace, which makes the line exactly c.length bytes
        // long before its line feed.
        const std::string result(c.length - head.size() - 2, 'x');
        const std::string before = R"({"type":"result","subtype":"success","result":"before"})" "\n";
        const std::string transcript = before + head + result + "\"}\n" + next;
        // Pieces that start inside the line before, and one that ends the long line and starts the next.
        std::vector<std::size_t> cuts;
        // Stops short of the long line's last three bytes, so the cut added next lies further on
        // and the cuts stay ascending.
        for (std::size_t at = before.size() - 5; at < transcript.size() - next.size() - 3; at += 4096) cuts.push_back(at);
        cuts.push_back(transcript.size() - next.size() + 7);
        f.feed(transcript, cuts, Kind::claude);
        // Six is the length of "before", which stays the last message when the long line is
        // dropped.
        EXPECT_EQ(f.session->lastMessage().size(), c.read ? static_cast<qsizetype>(result.size()) : 6);
        EXPECT_EQ(f.statuses.size(), 1u) << "the line after is read";
        EXPECT_EQ(f.session->pendingBytes(), 0u);
    }
}

}  // namespace
}  // namespace lumivane
