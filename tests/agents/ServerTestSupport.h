#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/HTTPRequest.h"
#include "agents/MCPAccessKey.h"
#include "agents/MCPServer.h"
#include "assistant/MagicState.h"
#include "editor/EditorModel.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "support/EventLoop.h"
#include "support/Sketch.h"

namespace lumivane::testsupport {

// One HTTP answer as a client sees it.
struct RawAnswer {
    int status = 0;  // 0: the connection closed without an answer
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
    std::string bytes;

    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

inline int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until the server closes (or the time is up) and splits the answer.
inline RawAnswer readAnswer(int fd, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    RawAnswer answer;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char chunk[65536];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        answer.bytes.append(chunk, static_cast<std::size_t>(n));
    }
    const std::size_t end = answer.bytes.find("\r\n\r\n");
    if (end == std::string::npos) return answer;
    const std::string head = answer.bytes.substr(0, end);
    answer.status = std::atoi(head.c_str() + head.find(' ') + 1);
    std::size_t line = head.find("\r\n");
    while (line != std::string::npos) {
        const std::size_t next = head.find("\r\n", line + 2);
        const std::string text = head.substr(line + 2, next == std::string::npos ? std::string::npos : next - line - 2);
        const std::size_t colon = text.find(':');
        if (colon != std::string::npos)
            answer.headers[HTTPText::lowercased(text.substr(0, colon))] = std::string(HTTPText::trim(text.substr(colon + 1)));
        line = next;
    }
    answer.body = answer.bytes.substr(end + 4);
    return answer;
}

// Sends raw bytes (in one go, or `packet` bytes at a time) and reads the answer. Blocks: call it off
// the main thread while the main loop runs (see `exchange`).
inline RawAnswer rawRequest(std::uint16_t port, const std::string& bytes, std::size_t packet = 0) {
    const int fd = connectTo(port);
    if (fd < 0) return {};
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const std::size_t step = packet ? packet : bytes.size();
    for (std::size_t sent = 0; sent < bytes.size(); sent += step) {
        ::send(fd, bytes.data() + sent, std::min(step, bytes.size() - sent), MSG_NOSIGNAL);
        if (packet) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    RawAnswer answer = readAnswer(fd);
    ::close(fd);
    return answer;
}

// Runs blocking client work on another thread while the main loop serves the server.
template <class Work>
auto whileServing(Work work) {
    auto future = std::async(std::launch::async, std::move(work));
    spinUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000, 5);
    return future.get();
}

inline RawAnswer sendAndRead(std::uint16_t port, const std::string& bytes, std::size_t packet = 0) {
    return whileServing([=] { return rawRequest(port, bytes, packet); });
}

// A POST of a JSON-RPC message to /mcp with the usual headers; `extra` adds or replaces lines.
inline std::string post(std::uint16_t port, const std::string& body, const std::vector<std::string>& extra = {},
                        const std::string& path = "/mcp") {
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    for (const auto& line : extra) request += line + "\r\n";
    return request + "\r\n" + body;
}

inline std::string bearer() { return "Authorization: Bearer " + MCPAccessKey::read().value_or(""); }

inline std::string rpc(int id, const std::string& method, const nlohmann::json& params = nlohmann::json::object()) {
    return nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump();
}

inline std::string toolCall(int id, const std::string& name, const nlohmann::json& arguments = nlohmann::json::object()) {
    return rpc(id, "tools/call", {{"name", name}, {"arguments", arguments}});
}

// A video clip of "Beach" with its sound, 10 s on V1 and A1 of a 30 fps project, loaded in the editor,
// and a person dragging the sound's Volume slider over it.
struct ClipWithSound {
    Uuid picture, sound;
    Project before;  // as loaded

    explicit ClipWithSound(EditorModel& editor) {
        Sketch s(30);
        const Uuid asset = s.asset(MediaKind::video, 10, "Beach");
        std::tie(picture, sound) = s.pair(asset, s.v(1), s.a(1), 0, 10);
        editor.load(s.project, std::nullopt, false);
        before = editor.project();
    }
    // One step of the drag: the sound at `gain` dB, published at once; the undo step comes at the release.
    void drag(EditorModel& editor, double gain) const {
        editor.liveEdit(false, [this, gain](Project& p) {
            p.clips.editFirst([&](const Clip& c) { return c.id == sound; })->gainDB = gain;
        });
    }
};

// A server of its own on a free port, with its own preferences, Magic state and tool table.
struct ServerFixture {
    TempFolder folder;
    Preferences preferences{folder / "preferences.json"};
    MagicState magic;
    MCPToolRegistry tools;
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<MCPServer> server;

    explicit ServerFixture(MCPServer::Options options = MCPServer::Options(), bool start = true) {
        options.preferences = &preferences;
        options.magicState = &magic;
        options.tools = &tools;
        if (!options.arguments) options.arguments = std::vector<std::string>{"lumivane"};
        options.writesPortFile = false;
        server = std::make_unique<MCPServer>(std::move(options));
        EditorSetup setup;
        setup.preferences = &preferences;
        setup.arguments = std::vector<std::string>{"lumivane"};
        editor = std::make_unique<EditorModel>(std::move(setup));
        server->setModel(editor.get());
        if (start) server->startListener(0);
    }
    ~ServerFixture() {
        // Let answers on their way reach the listener before it goes.
        spinUntil([] { return false; }, 20);
    }

    std::uint16_t port() const { return server->listeningPort().value_or(0); }
};

}  // namespace lumivane::testsupport
