// The tool server's transport and request rules, over raw sockets.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ServerTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

const std::string kPing = R"({"jsonrpc":"2.0","id":7,"method":"ping"})";

struct Row {
    const char* what;
    std::string request;  // with PORT for the port and KEY for the key's header line
    int status;
    int code = -32600;    // of the JSON-RPC error in the body; 0: a result is expected
};

std::string filled(std::string text, std::uint16_t port) {
    for (std::size_t at; (at = text.find("PORT")) != std::string::npos;) text.replace(at, 4, std::to_string(port));
    for (std::size_t at; (at = text.find("KEY")) != std::string::npos;) text.replace(at, 3, bearer());
    return text;
}

std::string head(const std::string& firstLines, const std::string& body = kPing) {
    return firstLines + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(MCPTransport, EachRequestRuleAnswersWithItsStatusAndAJsonRpcError) {
    ServerFixture f;
    ASSERT_NE(f.port(), 0);
    const std::string json = "Content-Type: application/json";
    const std::vector<Row> rows{
        {"a sound ping", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + json + "\r\nKEY"), 200, 0},
        {"localhost with the port", head("POST /mcp HTTP/1.1\r\nHost: localhost:PORT\r\n" + json + "\r\nKEY"), 200, 0},
        {"127.0.0.1 without a port", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\nKEY"), 200, 0},
        {"our own origin", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://localhost:PORT\r\n" + json + "\r\nKEY"), 200, 0},
        {"an empty origin", head("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin:\r\n" + json + "\r\nKEY"), 200, 0},
        {"a longer path", head("POST /mcp/extra?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n" + json + "\r\nKEY"), 200, 0},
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
    for (const auto& row : rows) {
        const RawAnswer answer = sendAndRead(f.port(), filled(row.request, f.port()));
        EXPECT_EQ(answer.status, row.status) << row.what << "\n" << answer.bytes;
        // The fixed head: Content-Length, then "Connection: close".
        EXPECT_TRUE(answer.bytes.find("\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n") != std::string::npos)
            << row.what;
        const auto body = answer.json();
        if (row.code == 0) {
            EXPECT_EQ(body["result"], nlohmann::json::object()) << row.what;
            EXPECT_EQ(body["id"], 7) << row.what;
            continue;
        }
        ASSERT_TRUE(body.is_object()) << row.what << ": " << answer.body;
        EXPECT_EQ(body["id"], nullptr) << row.what;
        EXPECT_EQ(body["error"]["code"], row.code) << row.what;
        EXPECT_FALSE(body["error"]["message"].get<std::string>().empty()) << row.what;
        if (row.status == 405) {
            EXPECT_EQ(answer.header("allow"), "POST, DELETE");
        }
        if (row.status == 401) {
            EXPECT_EQ(answer.header("www-authenticate"), "Bearer");
        }
    }
}

TEST(MCPTransport, OversizedBodiesAreRefusedFromTheirLengthBeforeTheyAreSent) {
    ServerFixture f;
    const RawAnswer answer = whileServing([&] {
        const int fd = connectTo(f.port());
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
    const std::string request = post(f.port(), kPing, {bearer()}) + "GARBAGE AFTER THE BODY";
    const RawAnswer answer = sendAndRead(f.port(), request, 1);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.json()["id"], 7);
}

TEST(MCPTransport, SilenceAndSlowRequestsGetTimedOutAndUnfinishedOnesAreDroppedAtEndOfStream) {
    MCPServer::Options options;
    options.limits.idle = std::chrono::milliseconds(300);
    options.limits.whole = std::chrono::milliseconds(900);
    ServerFixture f(options);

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
        bytes.resize(bytes.size() - 5);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        RawAnswer a = readAnswer(fd, std::chrono::seconds(5));
        ::close(fd);
        return a;
    });
    EXPECT_EQ(cut.status, 0);
    EXPECT_TRUE(cut.bytes.empty());
}

TEST(MCPTransport, TheConnectionAfterTheLimitIsTurnedAwayWith503) {
    ServerFixture f;
    const RawAnswer answer = whileServing([&] {
        std::vector<int> held;
        for (int i = 0; i < 64; ++i) held.push_back(connectTo(f.port()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // all accepted
        const int extra = connectTo(f.port());
        RawAnswer a = readAnswer(extra, std::chrono::seconds(60));
        ::close(extra);
        for (const int fd : held) ::close(fd);
        return a;
    });
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.json()["error"]["code"], -32600);
}

TEST(MCPTransport, RefusalsNeedNoMainThreadWhileAToolHoldsIt) {
    ServerFixture f;
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    f.tools.add({{"name", "hold"}}, [&](MCPToolCall) -> Task<MCPToolOutcome> {
        holding = true;
        const auto start = std::chrono::steady_clock::now();
        while (!release && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        co_return MCPContent{MCPToolRegistry::text("done")};
    });
    const std::uint16_t port = f.port();
    auto refusals = std::async(std::launch::async, [&] {
        const auto start = std::chrono::steady_clock::now();
        while (!holding && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int unauthorized = 0;
        for (int i = 0; i < 100; ++i) unauthorized += rawRequest(port, post(port, kPing)).status == 401;
        const bool stillHolding = !release;
        release = true;
        return std::make_pair(unauthorized, stillHolding);
    });
    const RawAnswer held = sendAndRead(port, post(port, toolCall(1, "hold"), {bearer()}));
    const auto [unauthorized, stillHolding] = refusals.get();
    EXPECT_EQ(unauthorized, 100);
    EXPECT_TRUE(stillHolding) << "the refusals came only after the tool let go";
    EXPECT_EQ(held.json()["result"]["content"][0]["text"], "done");
}

TEST(MCPTransport, StartingTwiceKeepsTheListenerAndStoppingClearsThePort) {
    ServerFixture f;
    const auto port = f.port();
    ASSERT_TRUE(f.server->running());
    f.server->startListener(0);
    EXPECT_EQ(f.server->listeningPort(), port);
    f.server->stop();
    EXPECT_FALSE(f.server->running());
    EXPECT_FALSE(f.server->listeningPort());
    EXPECT_EQ(rawRequest(port, post(port, kPing, {bearer()})).status, 0);
}

TEST(MCPTransport, ATakenPortFallsBackToAFreeOneWithTheAnotherCopySentence) {
    ServerFixture first;
    MCPServer::Options options;
    ServerFixture second(options, false);
    // The fixture's own port stands in for 47920, which may be taken or free on this machine.
    second.server->startListener(first.port());
    EXPECT_TRUE(second.server->running());
    ASSERT_TRUE(second.server->listeningPort());
    EXPECT_NE(*second.server->listeningPort(), first.port());
    EXPECT_EQ(second.server->problem(),
              "Another copy of Lumivane is answering AI apps; this one only runs its own Magic.");
}

}  // namespace
}  // namespace lumivane
