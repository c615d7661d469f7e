// The tool server's transport and request rules, over raw sockets.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>

#include "ServerTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// The id 7 is what expectAnswers looks for in a successful answer.
const std::string kPing = R"({"jsonrpc":"2.0","id":7,"method":"ping"})";

// One raw request with the answer it must get. A refusal with the usual error code needs only its
// status, since code defaults to -32600; a row that should succeed must set code to 0.
struct Row {
    const char* what;
    std::string request;  // with PORT for the port and KEY for the key's header line
    int status;
    int code = -32600;    // of the JSON-RPC error in the body; 0: a result is expected
};

// Puts the real port and key line into a row's text. Each search starts again at the beginning, so
// a replacement must not contain its own placeholder or the loop would never end.
std::string filled(std::string text, std::uint16_t port) {
    for (std::size_t at; (at = text.find("PORT")) != std::string::npos;) text.replace(at, 4, std::to_string(port));
    for (std::size_t at; (at = text.find("KEY")) != std::string::npos;) text.replace(at, 3, bearer());
    return text;
}

// Completes a request from its first lines, which must come without a final line break because one
// is added here. The length is counted before filled() runs, so a body must hold no placeholder:
// its replacement would change the size and make the header wrong.
std::string head(const std::string& firstLines, const std::string& body = kPing) {
    return firstLines + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sends each row on a connection of its own and checks the status, the fixed head and the body.
void expectAnswers(const ServerFixture& f, const std::vector<Row>& rows) {
    for (const auto& row : rows) {
        const RawAnswer answer = sendAndRead(f.port(), filled(row.request, f.port()));
        EXPECT_EQ(answer.status, row.status) << row.what << "\n" << answer.bytes;
        // The fixed head: Content-Length, then "Connection: close".
        EXPECT_TRUE(answer.bytes.find("\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n") != std::string::npos)
            << row.what;
        const auto body = answer.json();
        // A ping's result is an empty object, and the request's id comes back with it. The error
        // checks below do not apply to such a row.
        if (row.code == 0) {
            EXPECT_EQ(body["result"], nlohmann::json::object()) << row.what;
            EXPECT_EQ(body["id"], 7) << row.what;
            continue;
        }
        // The lookups below need an object. A failed ASSERT returns from the whole function, so
        // the rows after this one would go unchecked.
        ASSERT_TRUE(body.is_object()) << row.what << ": " << answer.body;
        // The id is null even where the refused request carried a sound ping with id 7, because
        // the refusal is not tied to the JSON-RPC call.
        EXPECT_EQ(body["id"], nullptr) << row.what;
        EXPECT_EQ(body["error"]["code"], row.code) << row.what;
        EXPECT_FALSE(body["error"]["message"].get<std::string>().empty()) << row.what;
        // A 405 must name the methods that are taken. DELETE is among them, though no row here
        // sends it.
        if (row.status == 405) {
            EXPECT_EQ(answer.header("allow"), "POST, DELETE");
        }
        // A 401 must name the scheme the client should use, whether the key was absent, wrong or
        // sent under another scheme.
        if (row.status == 401) {
            EXPECT_EQ(answer.header("www-authenticate"), "Bearer");
        }
    }
}

TEST(MCPTransport, EachRequestRuleAnswersWithItsStatusAndAJsonRpcError) {
    ServerFixture f;
    // Without a port no row could reach the server, so the test stops here.
    ASSERT_NE(f.port(), 0);
    const std::string json = "Content-Type: application/json";
    const std::vector<Row> rows{
        {"a sound ping", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + json + "\r\nKEY"), 200, 0},
        {"localhost with the port", head("POST /mcp HTTP/1.1\r\nHost: localhost:PORT\r\n" + json + "\r\nKEY"), 200, 0},
        {"127.0.0.1 without a port", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\nKEY"), 200, 0},
        {"our own origin", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://localhost:PORT\r\n" + json + "\r\nKEY"), 200, 0},
        {"an empty origin", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin:\r\n" + json + "\r\nKEY"), 200, 0},
        {"a query", head("POST /mcp?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\nKEY"), 200, 0},
        {"a charset parameter", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: Application/JSON; charset=utf-8\r\nKEY"), 200, 0},
        {"GET", "GET /mcp HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nKEY\r\n\r\n", 405},
        {"lower-case post", head("post /mcp HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + json + "\r\nKEY"), 405},
        {"LOCALHOST", head("POST /mcp HTTP/1.1\r\nHost: LOCALHOST:PORT\r\n" + json + "\r\nKEY"), 403},
        {"0.0.0.0", head("POST /mcp HTTP/1.1\r\nHost: 0.0.0.0:PORT\r\n" + json + "\r\nKEY"), 403},
        {"another port", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:1\r\n" + json + "\r\nKEY"), 403},
        {"IPv6 loopback", head("POST /mcp HTTP/1.1\r\nHost: [::1]:PORT\r\n" + json + "\r\nKEY"), 403},
        {"no host", head("POST /mcp HTTP/1.1\r\n" + json + "\r\nKEY"), 403},
        {"origin null", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: null\r\n" + json + "\r\nKEY"), 403},
        {"a web page", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://localhost:3000\r\n" + json + "\r\nKEY"), 403},
        {"second origin wins", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://localhost:PORT\r\nOrigin: http://evil.example\r\n" + json + "\r\nKEY"), 403},
        {"root path", head("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\nKEY"), 404},
        {"text/plain", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nKEY"), 415},
        {"no content type", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nKEY"), 415},
        {"no key", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json), 401},
        {"a wrong key", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\nAuthorization: Bearer 0123"), 401},
        {"the key under another scheme", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\n" + std::string("Authorization: Basic ") + MCPAccessKey::read().value_or("")), 401},
        {"an array body", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\nKEY", "[" + kPing + "]"), 400, -32700},
        {"not JSON", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\nKEY", "{oops"), 400, -32700},
        {"chunked", "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\nKEY\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"a negative length", "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\nKEY\r\nContent-Length: -1\r\n\r\n", 400},
        {"two lengths", "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\nKEY\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n{}", 400},
        {"a length that is no number", "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\nKEY\r\nContent-Length: ten\r\n\r\n", 400},
        {"a four-word request line", head("POST /mcp HTTP/1.1 extra\r\nHost: 127.0.0.1\r\n" + json + "\r\nKEY"), 400},
        {"headers that are not UTF-8", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Name: \xff\xfe\r\n" + json + "\r\nKEY"), 400},
        {"17 KiB of headers", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + std::string(17 * 1024, 'a') + "\r\n" + json + "\r\nKEY"), 431},
    };
    expectAnswers(f, rows);
}

TEST(MCPTransport, OnlyStrictHttp11IsReadAndEveryOtherFormIsAnswered) {
    ServerFixture f;
    const std::string json = "Content-Type: application/json";
    // Ends without a line break so that head() can add the length after it. It already has a Host
    // line, so a row that puts another before it sends two.
    const std::string rest = "Host: 127.0.0.1\r\n" + json + "\r\nKEY";
    // Written out in full because head() would put CRLF around the length line, and this form must
    // have bare LF all through.
    const std::string lf = "Host: 127.0.0.1\n" + json + "\nKEY\nContent-Length: " + std::to_string(kPing.size()) + "\n\n" + kPing;
    // The path is compared exactly once the query is cut off, so /mcp?x passes while /MCP and
    // /mcp/extra get 404. A target that does not start with a slash gets 400 instead. In the
    // control character row the literal is split after \x01, since the b would otherwise be read
    // as a further hex digit. The NUL is added as a std::string because a plain literal would end
    // there when converted.
    const std::vector<Row> rows{
        {"HTTP/1.0", head("POST /mcp HTTP/1.0\r\n" + rest), 200, 0},
        {"a draft query", head("POST /mcp?draft=&x=%20 HTTP/1.1\r\n" + rest), 200, 0},
        {"a tab in a value", head("POST /mcp HTTP/1.1\r\nX-Note: a\tb\r\n" + rest), 200, 0},
        {"/mcpanything", head("POST /mcpanything HTTP/1.1\r\n" + rest), 404},
        {"/mcp/../../etc", head("POST /mcp/../../etc HTTP/1.1\r\n" + rest), 404},
        {"a longer path", head("POST /mcp/extra?x=1 HTTP/1.1\r\n" + rest), 404},
        {"an upper-case path", head("POST /MCP HTTP/1.1\r\n" + rest), 404},
        {"an absolute target", head("POST http://127.0.0.1/mcp HTTP/1.1\r\n" + rest), 400},
        {"an asterisk target", head("POST * HTTP/1.1\r\n" + rest), 400},
        {"a space before the colon", "POST /mcp HTTP/1.1\r\n" + rest + "\r\nContent-Length : 2\r\n\r\n{}", 400},
        {"a tab before the colon", head("POST /mcp HTTP/1.1\r\nX-Note\t: a\r\n" + rest), 400},
        {"a folded header", head("POST /mcp HTTP/1.1\r\nX-Note: a\r\n b\r\n" + rest), 400},
        {"a folded header with a tab", head("POST /mcp HTTP/1.1\r\nX-Note: a\r\n\tb\r\n" + rest), 400},
        {"a line without a colon", head("POST /mcp HTTP/1.1\r\nno colon here\r\n" + rest), 400},
        {"an empty header name", head("POST /mcp HTTP/1.1\r\n: value\r\n" + rest), 400},
        {"a control character in a value", head("POST /mcp HTTP/1.1\r\nX-Note: a\x01" "b\r\n" + rest), 400},
        {"a NUL in a value", head("POST /mcp HTTP/1.1\r\nX-Note: a" + std::string(1, '\0') + "b\r\n" + rest), 400},
        {"two Host lines", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + rest), 400},
        {"HTTP/2.0", head("POST /mcp HTTP/2.0\r\n" + rest), 400},
        {"HTTP/1.2", head("POST /mcp HTTP/1.2\r\n" + rest), 400},
        {"a lower-case version", head("POST /mcp http/1.1\r\n" + rest), 400},
        {"another protocol", head("POST /mcp FOO\r\n" + rest), 400},
        {"no version", head("POST /mcp\r\n" + rest), 400},
        {"two spaces in the request line", head("POST  /mcp HTTP/1.1\r\n" + rest), 400},
        {"a tab in the request line", head("POST\t/mcp HTTP/1.1\r\n" + rest), 400},
        {"a space at the end of the request line", head("POST /mcp HTTP/1.1 \r\n" + rest), 400},
        {"a method with a slash", head("PO/ST /mcp HTTP/1.1\r\n" + rest), 400},
        {"an empty line first", head("\r\nPOST /mcp HTTP/1.1\r\n" + rest), 400},
        {"bare LF throughout", "POST /mcp HTTP/1.1\n" + lf, 400},
        {"bare LF on one line", head("POST /mcp HTTP/1.1\r\nX-Note: a\nHost: 127.0.0.1\r\n" + json + "\r\nKEY"), 400},
        {"bare LF ending the head", "POST /mcp HTTP/1.1\r\n" + rest + "\r\nContent-Length: 2\r\n\n{}", 400},
        {"a bare CR", head("POST /mcp HTTP/1.1\r\nX-Note: a\rb\r\n" + rest), 400},
    };
    expectAnswers(f, rows);
}

TEST(MCPTransport, OversizedBodiesAreRefusedFromTheirLengthBeforeTheyAreSent) {
    ServerFixture f;
    const RawAnswer answer = whileServing([&] {
        const int fd = connectTo(f.port());
        // The head announces 5 MiB but only one byte of body follows, so a server that waited for
        // the body could not give the 413 expected below.
        const std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + bearer() +
                                    "\r\nContent-Length: " + std::to_string(5 * 1024 * 1024) + "\r\n\r\n{";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        RawAnswer a = readAnswer(fd, std::chrono::seconds(60));
        ::close(fd);
        return a;
    });
    EXPECT_EQ(answer.status, 413);
}

TEST(MCPTransport, ARequestInOneBytePacketsIsAnsweredAndBytesAfterTheBodyAreIgnored) {
    ServerFixture f;
    // The length covers only the ping, so the added text lies past the end of the body. It must
    // neither spoil the JSON nor hold up the answer.
    const std::string request = post(f.port(), kPing, {bearer()}) + "GARBAGE AFTER THE BODY";
    const RawAnswer answer = sendAndRead(f.port(), request, 1);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.json()["id"], 7);
}

TEST(MCPTransport, SilenceAndSlowRequestsGetTimedOutAndUnfinishedOnesAreDroppedAtEndOfStream) {
    MCPServer::Options options;
    // The idle limit runs between bytes and the whole limit over the full request. They are far
    // enough apart for the two cases below to hit one each.
    options.limits.idle = std::chrono::milliseconds(300);
    options.limits.whole = std::chrono::milliseconds(900);
    ServerFixture f(options);

    // Nothing is sent at all, so the idle limit of 300 ms ends this connection.
    const RawAnswer silent = whileServing([&] {
        const int fd = connectTo(f.port());
        RawAnswer a = readAnswer(fd, std::chrono::seconds(60));
        ::close(fd);
        return a;
    });
    EXPECT_EQ(silent.status, 408);

    // A byte every 100 ms keeps the idle limit but not the whole-request limit.
    const RawAnswer dripping = whileServing([&] {
        const int fd = connectTo(f.port());
        const std::string bytes = post(f.port(), kPing, {bearer()});
        // Fifteen bytes at 100 ms take about 1500 ms. Each gap stays under the idle limit of 300
        // ms, but the total passes the whole limit of 900 ms after about nine bytes. Later sends
        // may meet a closed connection, and MSG_NOSIGNAL keeps that from ending the test process
        // with SIGPIPE.
        for (std::size_t i = 0; i < 15 && i < bytes.size(); ++i) {
            ::send(fd, bytes.data() + i, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        RawAnswer a = readAnswer(fd, std::chrono::seconds(60));
        ::close(fd);
        return a;
    });
    EXPECT_EQ(dripping.status, 408);

    // A request that promises more body than it sends is never answered; the peer's close ends it.
    const RawAnswer cut = whileServing([&] {
        const int fd = connectTo(f.port());
        std::string bytes = post(f.port(), kPing, {bearer()});
        // Cuts five bytes off the body while the Content-Length line still counts them.
        bytes.resize(bytes.size() - 5);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        // Only the sending side was shut down, so an answer could still arrive here if the server
        // gave one.
        RawAnswer a = readAnswer(fd, std::chrono::seconds(5));
        ::close(fd);
        return a;
    });
    // Status 0 stands for no answer at all, which the empty bytes confirm.
    EXPECT_EQ(cut.status, 0);
    EXPECT_TRUE(cut.bytes.empty());
}

// A tool that holds the main thread until it is let go, as a slow tool call would.
struct Hold {
    // Both flags are atomic because the tool and the test's client code use them from different
    // threads.
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};

    // The handler keeps a pointer to this Hold, so the Hold must stay alive for as long as the
    // tool can be called.
    void addTo(MCPToolRegistry& tools) {
        tools.add({{"name", "hold"}}, [this](MCPToolCall) -> Task<MCPToolOutcome> {
            holding = true;
            const auto start = std::chrono::steady_clock::now();
            // Sleeps without a co_await, so the coroutine never gives its thread back while it
            // waits. The 60 second cap lets a failed test end instead of hanging.
            while (!release && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            co_return MCPContent{MCPToolRegistry::text("done")};
        });
    }
    // Returns silently after 60 seconds even if the tool never started, so a caller learns of that
    // only from its later checks.
    void waitUntilHolding() const {
        const auto start = std::chrono::steady_clock::now();
        while (!holding && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Sends the bytes on a new connection and leaves it open.
int openWith(std::uint16_t port, const std::string& bytes) {
    // The caller owns the returned descriptor and must close it. With empty bytes the connection
    // is opened and stays silent.
    const int fd = connectTo(port);
    if (!bytes.empty()) ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return fd;
}

TEST(MCPTransport, WhenEveryPlaceHoldsARequestTheNextConnectionIsTurnedAwayWith503) {
    MCPServer::Options options;
    // One held call and three waiting pings make four, so the fifth connection finds no place.
    options.limits.connections = 4;
    ServerFixture f(options);
    Hold hold;
    hold.addTo(f.tools);
    const std::uint16_t port = f.port();
    const auto [held, turnedAway, statuses] = whileServing([&] {
        // Runs on a thread of its own because rawRequest returns only when the answer is in, and
        // that needs the release further down.
        auto first = std::async(std::launch::async, [&] { return rawRequest(port, post(port, toolCall(1, "hold"), {bearer()})); });
        // The pings may go out only once the tool has the main thread; sooner, they could be
        // answered at once and leave their places free.
        hold.waitUntilHolding();
        // Three more requests wait for the main thread; with the held one they take every place.
        std::vector<int> waiting;
        for (int i = 0; i < 3; ++i) waiting.push_back(openWith(port, post(port, kPing, {bearer()})));
        // Nothing is sent on this connection, so the 503 comes from the lack of a place and not
        // from anything in a request.
        const int extra = connectTo(port);
        RawAnswer turnedAway = readAnswer(extra);
        ::close(extra);
        // The tool is let go only after the refusal has been read. An earlier release could free a
        // place and let the extra connection in.
        hold.release = true;
        std::vector<int> statuses;
        for (const int fd : waiting) {
            // The waiting pings were accepted and merely delayed, so each must now get its 200.
            statuses.push_back(readAnswer(fd).status);
            ::close(fd);
        }
        return std::make_tuple(first.get(), turnedAway, statuses);
    });
    EXPECT_EQ(turnedAway.status, 503);
    EXPECT_EQ(turnedAway.json()["error"]["code"], -32600);
    EXPECT_EQ(statuses, std::vector<int>({200, 200, 200}));
    EXPECT_EQ(held.status, 200);
}

TEST(MCPTransport, SlowConnectionsWithoutAWholeHeadMakeWayOldestFirst) {
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> elapsed{0};  // milliseconds on the listener's clock
    MCPServer::Options options;
    // At most two connections without a whole head keep their places once they count as slow.
    options.limits.unproven = 2;
    // The listener's time moves only when the test sets elapsed, so no real waiting is needed and
    // a slow machine cannot change the outcome.
    options.limits.clock = [&] { return start + std::chrono::milliseconds(elapsed.load()); };
    ServerFixture f(options);
    const std::uint16_t port = f.port();
    const auto [statuses, first, second] = whileServing([&] {
        // Opened before b and so the older one. Neither has sent a complete head.
        const int a = openWith(port, "POST /mcp HTTP/1.1\r\nHo");
        const int b = openWith(port, "POST /m");
        // Still new, the two take places beyond their share: nobody is turned away.
        std::vector<int> statuses{rawRequest(port, post(port, kPing, {bearer()})).status};
        elapsed = 500;  // now they are slow
        // With a and b now slow, this third connection without a head goes beyond the share of
        // two, and a has to leave.
        const int c = openWith(port, "");
        RawAnswer first = readAnswer(a);  // the oldest makes way for the third
        // A keyed request also starts out without a whole head. It pushes out b, now the oldest,
        // and is then served.
        statuses.push_back(rawRequest(port, post(port, kPing, {bearer()})).status);
        RawAnswer second = readAnswer(b);  // and the next for the keyed request
        for (const int fd : {a, b, c}) ::close(fd);
        return std::make_tuple(statuses, first, second);
    });
    EXPECT_EQ(statuses, std::vector<int>({200, 200}));
    EXPECT_EQ(first.status, 503);
    EXPECT_EQ(second.status, 503);
}

TEST(MCPTransport, AHeadIsJudgedBeforeItsBodyIsRead) {
    ServerFixture f;
    const std::uint16_t port = f.port();
    // Just under 4 MiB (4,194,304 bytes), so the length itself is no ground for a 413 and each row
    // shows the refusal meant for it.
    const std::string large = "Content-Length: 4000000";
    const std::string json = "Content-Type: application/json";
    // Each head is complete and has one thing wrong: no key, a wrong key, a foreign host, another
    // path or another media type. The first also sends one byte of body, which must not change its
    // answer.
    const std::vector<std::pair<std::string, int>> heads{
        {"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\n" + large + "\r\n\r\n{", 401},
        {"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\nAuthorization: Bearer wrong\r\n" + large + "\r\n\r\n", 401},
        {"POST /mcp HTTP/1.1\r\nHost: example.com\r\n" + json + "\r\n" + bearer() + "\r\n" + large + "\r\n\r\n", 403},
        {"POST /other HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\n" + bearer() + "\r\n" + large + "\r\n\r\n", 404},
        {"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n" + bearer() + "\r\n" + large + "\r\n\r\n", 415},
    };
    for (const auto& [bytes, status] : heads) {
        // The body never comes: only an answer from the head ends the wait.
        const RawAnswer answer = whileServing([&] {
            const int fd = openWith(port, bytes);
            RawAnswer a = readAnswer(fd);
            ::close(fd);
            return a;
        });
        EXPECT_EQ(answer.status, status) << bytes;
    }
}

TEST(MCPTransport, AConnectionWithoutAWholeHeadHasTwoSeconds) {
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> elapsed{0};  // milliseconds on the listener's clock
    MCPServer::Options options;
    options.limits.clock = [&] { return start + std::chrono::milliseconds(elapsed.load()); };
    ServerFixture f(options);
    const std::uint16_t port = f.port();
    const std::string json = "Content-Type: application/json";
    const auto [slow, keyed, stillReading] = whileServing([&] {
        // There is no blank line after these headers, so the head stays unfinished.
        const int a = openWith(port, "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        const std::string body = kPing;
        // The head is whole and carries the key, but only the first five bytes of the body go out
        // now. The rest follows after the clock has moved on.
        const int b = openWith(port, "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\n" + bearer() +
                                         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 5));
        // Once a later request is answered, the listener has read both heads.
        const int later = rawRequest(port, post(port, kPing, {bearer()})).status;
        // One millisecond short of the limit, at which a must still be waiting.
        elapsed = 1999;
        // Nothing is answered before the two seconds are up: a second request goes first.
        const int sooner = rawRequest(port, post(port, kPing, {bearer()})).status;
        // A zero timeout makes poll look without waiting. A positive result would mean that a
        // already had an answer or had been closed.
        pollfd p{a, POLLIN, 0};
        const bool earlyAnswer = ::poll(&p, 1, 0) > 0;
        // The limit counts as reached at exactly 2000 ms, not only beyond it.
        elapsed = 2000;
        RawAnswer slow = readAnswer(a);
        // The keyed request's head passed: it keeps its body's own limits.
        elapsed = 10000;
        ::send(b, body.data() + 5, body.size() - 5, MSG_NOSIGNAL);
        RawAnswer keyed = readAnswer(b);
        ::close(a);
        ::close(b);
        // Folds the three checks made along the way into one value: both pings got 200 and a had
        // heard nothing at 1999 ms.
        return std::make_tuple(slow, keyed, later == 200 && sooner == 200 && !earlyAnswer);
    });
    EXPECT_EQ(slow.status, 408);
    EXPECT_EQ(keyed.status, 200);
    EXPECT_TRUE(stillReading);
}

TEST(MCPTransport, ASlowFloodWithoutTheKeyLeavesTheKeyedClientServed) {
    ServerFixture f;
    const std::uint16_t port = f.port();
    std::atomic<bool> flooding{true};
    std::atomic<bool> ready{false};
    std::atomic<int> turnedAway{0};
    // 64 connections that each send a few bytes of a head and then wait; each one the server closes is
    // opened again at once.
    auto flood = std::async(std::launch::async, [&] {
        const std::string dribble = "POST /mcp HTTP/1.1\r\nHo";
        std::vector<pollfd> fds;
        // Each entry owns its descriptor. Entries are reused when a connection is replaced, so the
        // flood stays at 64.
        for (int i = 0; i < 64; ++i) fds.push_back({openWith(port, dribble), POLLIN, 0});
        ready = true;
        char sink[4096];
        while (flooding) {
            // The 20 ms timeout brings the loop back to look at flooding even when no connection
            // has news.
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            for (auto& p : fds) {
                if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
                // Counts only connections that were sent some bytes before the close; a close
                // without an answer leaves the count alone. MSG_DONTWAIT keeps an empty socket
                // from blocking the loop.
                if (::recv(p.fd, sink, sizeof sink, MSG_DONTWAIT) > 0) ++turnedAway;
                ::close(p.fd);
                p.fd = openWith(port, dribble);
            }
        }
        for (const auto& p : fds) ::close(p.fd);
    });
    const std::vector<int> statuses = whileServing([&] {
        while (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<int> out;
        // Thirty keyed requests go one after another while the flood keeps refilling, and a single
        // one that is not served fails the test.
        for (int i = 0; i < 30; ++i) out.push_back(rawRequest(port, post(port, kPing, {bearer()})).status);
        // Must be cleared here, or the flood loop would go on and flood.get() below would never
        // return.
        flooding = false;
        return out;
    });
    flood.get();
    EXPECT_EQ(statuses, std::vector<int>(30, 200));
    // Without this check the test could pass although the flood never reached a limit.
    EXPECT_GT(turnedAway.load(), 0) << "the flood was larger than its share";
}

TEST(MCPTransport, SixteenClientsAtOnceAreAllServedEvenBySixteenPlaces) {
    // Each client has one request at a time: answered connections waiting to be closed take no place.
    MCPServer::Options options;
    // Exactly as many places as clients. If an answered connection kept its place until it closed,
    // a client's next request could be turned away.
    options.limits.connections = 16;
    ServerFixture f(options);
    const std::uint16_t port = f.port();
    const auto [served, other] = whileServing([&] {
        std::atomic<int> served{0};
        std::atomic<int> other{0};
        std::vector<std::thread> clients;
        for (int t = 0; t < 16; ++t)
            clients.emplace_back([&] {
                for (int i = 0; i < 100; ++i) {
                    const int status = rawRequest(port, post(port, kPing, {bearer()})).status;
                    // The conditional yields the counter itself, so the increment lands on one of
                    // the two atomics.
                    ++(status == 200 ? served : other);
                }
            });
        // The clients use the counters by reference, so they must have finished before the totals
        // are read and the counters go away.
        for (auto& c : clients) c.join();
        return std::make_pair(served.load(), other.load());
    });
    // 16 clients with 100 requests each.
    EXPECT_EQ(served, 1600);
    EXPECT_EQ(other, 0);
}

TEST(MCPTransport, ATooLargeBodySentInFullStillHearsIts413) {
    MCPServer::Options options;
    options.limits.linger = std::chrono::seconds(60);  // the drain ends with the body, long before this
    ServerFixture f(options);
    const std::uint16_t port = f.port();
    const auto [answer, sentAll] = whileServing([&] {
        // One MiB over the limit that the refusal's message names.
        const std::string body(5 * 1024 * 1024, ' ');
        const std::string bytes = post(port, body, {bearer()});
        const int fd = connectTo(port);
        std::size_t sent = 0;
        // One send may take only part of the bytes, so the loop goes on from where the last one
        // stopped. A result of zero or less ends it early, and sentAll then comes out false.
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        // Read only after the whole body is out. Closing a TCP socket with unread input can reset
        // the connection and lose the answer, so the server has to take in the body for the 413 to
        // arrive.
        RawAnswer a = readAnswer(fd);
        ::close(fd);
        return std::make_pair(a, sent == bytes.size());
    });
    EXPECT_TRUE(sentAll) << "the server cut the body off";
    EXPECT_EQ(answer.status, 413);
    EXPECT_NE(answer.json()["error"]["message"].get<std::string>().find("4 MiB"), std::string::npos);
}

TEST(MCPTransport, RefusalsNeedNoMainThreadWhileAToolHoldsIt) {
    ServerFixture f;
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    // The handler uses the two flags by reference and holds its thread until release is set, or
    // for 20 seconds at most.
    f.tools.add({{"name", "hold"}}, [&](MCPToolCall) -> Task<MCPToolOutcome> {
        holding = true;
        const auto start = std::chrono::steady_clock::now();
        while (!release && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        co_return MCPContent{MCPToolRegistry::text("done")};
    });
    const std::uint16_t port = f.port();
    // The refusals need a thread of their own, as the test's own thread is busy with the held call
    // below.
    auto refusals = std::async(std::launch::async, [&] {
        const auto start = std::chrono::steady_clock::now();
        // Waits until the tool is running, so that the requests below fall into the time it holds
        // the main thread.
        while (!holding && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int unauthorized = 0;
        // These posts carry no key. Each comparison adds 1 for a 401 and 0 otherwise, so 100 means
        // that all were refused.
        for (int i = 0; i < 100; ++i) unauthorized += rawRequest(port, post(port, kPing)).status == 401;
        const bool stillHolding = !release;
        // Lets the tool finish; without this the held call would last until its 20 second cap.
        release = true;
        return std::make_pair(unauthorized, stillHolding);
    });
    const RawAnswer held = sendAndRead(port, post(port, toolCall(1, "hold"), {bearer()}));
    const auto [unauthorized, stillHolding] = refusals.get();
    EXPECT_EQ(unauthorized, 100);
    EXPECT_TRUE(stillHolding) << "the refusals came only after the tool let go";
    // The held call still completes normally after the refusals.
    EXPECT_EQ(held.json()["result"]["content"][0]["text"], "done");
}

TEST(MCPTransport, StartingTwiceKeepsTheListenerAndStoppingClearsThePort) {
    ServerFixture f;
    // Kept in a variable because listeningPort() is empty after the stop, and the last check still
    // needs the number.
    const auto port = f.port();
    ASSERT_TRUE(f.server->running());
    // Port 0 asks for any free port, so a second listener would most likely show up as a different
    // number.
    f.server->startListener(0);
    EXPECT_EQ(f.server->listeningPort(), port);
    f.server->stop();
    EXPECT_FALSE(f.server->running());
    EXPECT_FALSE(f.server->listeningPort());
    // With the listener gone nothing answers on the old port, which reads as status 0.
    EXPECT_EQ(rawRequest(port, post(port, kPing, {bearer()})).status, 0);
}

TEST(MCPTransport, ATakenPortFallsBackToAFreeOneWithTheAnotherCopySentence) {
    // Holds its port for the whole test, so the second server cannot have it.
    ServerFixture first;
    MCPServer::Options options;
    ServerFixture second(options, false);
    // The fixture's own port stands in for 47920, which may be taken or free on this machine.
    second.server->startListener(first.port());
    EXPECT_TRUE(second.server->running());
    // An ASSERT because the next line dereferences the port.
    ASSERT_TRUE(second.server->listeningPort());
    EXPECT_NE(*second.server->listeningPort(), first.port());
    // Falling back is no failure to start, but the reason stays readable in problem(), compared
    // here word for word.
    EXPECT_EQ(second.server->problem(),
              "Another copy of Lumivane is answering AI apps; this one only runs its own Magic.");
}

}  // namespace
}  // namespace lumivane
