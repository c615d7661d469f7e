#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "agents/HTTPRequest.h"

namespace lumivane {

// The tool server's request rules that need no editor, applied on the listener's own thread so that a
// busy main thread never holds up a refusal. In order: Host, Origin, path, the draft token, the access
// key, the AI Agents switch, the method, Content-Type and the body. A request that passes goes on to the
// main thread as an `Incoming`.
//
//   Host          exactly "127.0.0.1" or "localhost", with the listening port or none     else 403
//   Origin        absent, empty, or exactly http://127.0.0.1:PORT or http://localhost:PORT else 403
//   path          exactly "/mcp", a query allowed                                          else 404
//   draft owner   a "draft" query naming an open draft comes from a socket of this user     else 403
//   key           "Authorization: Bearer <key>", unless the "draft" query names an open draft else 401
//   switch        on, or the "draft" query names an open draft                             else 403
//   method        POST or DELETE                                                           else 405
//   Content-Type  application/json (POST)                                                  else 415
//   body          a JSON object (POST)                                                     else 400
//
// Every refusal carries a JSON-RPC error (id null) whose message says what to do instead.
//
// Thread contract: any thread. The port, key and switch are set by the main thread and read here; the
// draft tokens come from MCPDraft's thread-safe mirror.
class MCPGate {
public:
    struct Incoming {
        bool isDelete = false;
        nlohmann::json message;                   // POST: the body, a JSON object
        std::optional<std::string> draftToken;    // the "draft" query, open or not
        std::optional<std::string> sessionID;     // "mcp-session-id"
        std::string caller;                       // "x-lumivane-from"
    };

    struct Verdict {
        std::optional<HTTPResponse> refusal;
        Incoming incoming;
    };

    // The uid of the program at the other end of the connection, asked only when a request names an
    // open draft (a draft's token travels on an agent's command line, where every local user can read
    // it); none when it can't be found.
    using PeerOwner = std::function<std::optional<uid_t>()>;

    explicit MCPGate(std::string key, uid_t owner = ::getuid());

    const std::string& key() const { return key_; }
    void setPort(std::uint16_t port) { port_.store(port); }
    std::uint16_t port() const { return port_.load(); }
    void setEnabled(bool on) { enabled_.store(on); }
    bool enabled() const { return enabled_.load(); }

    // The rules that need only the head (all but the body's), so that a request is refused before its
    // body is read: the refusal, or none.
    // Without a PeerOwner no request may work on a draft.
    std::optional<HTTPResponse> judgeHead(const HTTPRequest& request, const PeerOwner& peer = {}) const;
    Verdict judge(HTTPRequest request, const PeerOwner& peer = {}) const;

    // A refusal with its JSON-RPC error body (id null).
    static HTTPResponse refusal(std::string_view status, const std::string& sentence);

private:
    bool hostAllowed(const std::string& host) const;
    bool originAllowed(const std::string& origin) const;
    bool keyMatches(const std::string& authorization) const;

    const std::string key_;
    const uid_t owner_;
    std::atomic<std::uint16_t> port_{0};
    std::atomic<bool> enabled_{true};
};

}  // namespace lumivane
