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
//   limits                                              answer
//   more than `connections` open at once               503 at once, then close
//   header block over `headerBytes`                     431
//   malformed request line, length or encoding          400
//   Content-Length over `bodyBytes`, before the body    413
//   `idle` without a byte, `whole` without a request    408, then close
//   peer ends the stream or fails mid-request           close without an answer
//
// A request that passes is handed to the main thread with its socket, and the answer is sent from
// there at once; the I/O thread then closes the connection (or sends what did not fit).
//
// Thread contract: start, the destructor, `port` and `respond` on the main thread; `deliver` is called
// there too.
class MCPListener {
public:
    struct Limits : HTTPRequest::Limits {
        int connections = 64;
        std::chrono::milliseconds idle{15000};
        std::chrono::milliseconds whole{30000};
    };

    // A request that passed the gate; the number names its connection for `respond`.
    using Deliver = std::function<void(std::uint64_t connection, MCPGate::Incoming incoming)>;

    struct Started {
        std::unique_ptr<MCPListener> listener;
        int error = 0;          // errno of the failing step when there is no listener
        std::string message;    // its description
    };

    // Binds 127.0.0.1 on the port (0: any free port), with address reuse but never port sharing, and
    // starts the I/O thread.
    static Started start(std::uint16_t port, std::shared_ptr<MCPGate> gate, Limits limits, Deliver deliver);

    ~MCPListener();
    MCPListener(const MCPListener&) = delete;
    MCPListener& operator=(const MCPListener&) = delete;

    std::uint16_t port() const { return port_; }
    const std::shared_ptr<MCPGate>& gate() const { return gate_; }

    // Sends the answer for a delivered request and closes its connection. Nothing when the connection is
    // already gone.
    void respond(std::uint64_t connection, const HTTPResponse& response);

    struct State;

private:
    MCPListener(std::shared_ptr<State> state, std::uint16_t port, std::shared_ptr<MCPGate> gate);

    std::shared_ptr<State> state_;
    std::uint16_t port_ = 0;
    std::shared_ptr<MCPGate> gate_;
};

}  // namespace lumivane
