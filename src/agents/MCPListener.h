#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "agents/HTTPRequest.h"
#include "agents/MCPGate.h"

namespace lumivane {

// The tool server's transport: a TCP listener on 127.0.0.1 with its own I/O thread ("lumivane.mcp").
// It accepts connections, reads one HTTP/1.1 request on each, applies the limits and the gate's rules,
// answers every refusal itself and hands the requests that pass to the main thread. Every answer
// closes its connection; keep-alive and pipelining are not supported.
//
// A connection is unproven until its head (request line and headers) has passed the gate's rules: Host,
// Origin, path and the access key. An unproven connection holds at most a head's bytes and has `head`
// to send it. Once it has had `settle`, it shares `unproven` of the `connections` places with the
// other slow ones; when their share, or every place, is taken, the oldest unproven connection makes way
// for a new one. Only a proven request gets room for its body. So connections without the key can
// neither crowd out the owner's agent nor make the program hold memory for them.
//
//   limits                                                  answer
//   every place held by a proven request                   503 at once, then close
//   slow unproven share or all places full: oldest unproven 503, then close
//   no whole head within `head` of connecting               408
//   header block over `headerBytes`                         431
//   malformed request line, header, length or encoding      400
//   a head the gate refuses                                 its status (403, 404, 401, 405, 415)
//   Content-Length over `bodyBytes`, before the body        413
//   `idle` without a byte, `whole` without a request        408
//   peer ends the stream or fails mid-request              close without an answer
//
// An answer given before the whole request was read is followed by a shut write side and a drain of
// what the peer still sends, up to `lingerBytes` and `linger`, so that the peer reads the answer rather
// than a reset. Connections that are only closing do not count against `connections`; at most
// `closing` of them are kept, the oldest closed at once beyond that.
//
// A request that passes is handed to the main thread with its socket, and the answer is sent from
// there at once; the I/O thread then closes the connection (or sends what did not fit). While the main
// thread works on it, the I/O thread watches the socket: when the peer closes it (or ends its side, or
// resets it) before the answer, the main thread is told through `gone`, once, so that a call no one
// waits for any longer can be dropped. The socket stays the main thread's until it answers or drops it.
//
// Thread contract: start, the destructor, `port`, `respond` and `drop` on the main thread; `deliver` and
// `gone` are called there too. `Limits::clock`, when given, is called on the I/O thread.
class MCPListener {
public:
    struct Limits : HTTPRequest::Limits {
        int connections = 64;                         // requests being read, run or answered
        int unproven = 16;                            // of those, connections slow to send their head
        std::chrono::milliseconds settle{500};        // until then an unproven connection is not slow
        int closing = 64;                             // answered connections still draining or sending
        std::chrono::milliseconds head{2000};
        std::chrono::milliseconds idle{15000};
        std::chrono::milliseconds whole{30000};
        std::chrono::milliseconds linger{2000};
        std::size_t lingerBytes = 8 * 1024 * 1024;
        // The time the limits are measured on; none: the steady clock. With a clock of its own the I/O
        // thread looks at the time at least every 20 ms.
        std::function<std::chrono::steady_clock::time_point()> clock;
    };

    // A request that passed the gate; the number names its connection for `respond`.
    using Deliver = std::function<void(std::uint64_t connection, MCPGate::Incoming incoming)>;
    // The peer of a delivered request went away before its answer; called on the main thread, after
    // that request's `deliver`.
    using Gone = std::function<void(std::uint64_t connection)>;

    struct Started {
        std::unique_ptr<MCPListener> listener;
        int error = 0;          // errno of the failing step when there is no listener
        std::string message;    // its description
    };

    // Binds 127.0.0.1 on the port (0: any free port), with address reuse but never port sharing, and
    // starts the I/O thread.
    static Started start(std::uint16_t port, std::shared_ptr<MCPGate> gate, Limits limits, Deliver deliver,
                         Gone gone = {});

    ~MCPListener();
    MCPListener(const MCPListener&) = delete;
    MCPListener& operator=(const MCPListener&) = delete;

    std::uint16_t port() const { return port_; }
    const std::shared_ptr<MCPGate>& gate() const { return gate_; }

    // Sends the answer for a delivered request and closes its connection. Nothing when the connection is
    // already gone.
    void respond(std::uint64_t connection, const HTTPResponse& response);
    // Closes a delivered request's connection without an answer. Nothing when it is already gone.
    void drop(std::uint64_t connection);

    struct State;

private:
    MCPListener(std::shared_ptr<State> state, std::uint16_t port, std::shared_ptr<MCPGate> gate);

    std::shared_ptr<State> state_;
    std::uint16_t port_ = 0;
    std::shared_ptr<MCPGate> gate_;
};

}  // namespace lumivane
