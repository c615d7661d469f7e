#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <istream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lumivane {

class MCPToolRegistry;

// What one post to the tool server brought back: its HTTP status (0 when no answer came) and body.
struct BridgeAnswer {
    int status = 0;
    std::optional<std::string> body;
};

// One blocking HTTP exchange with the tool server on 127.0.0.1: posts the message to "/mcp" with the
// session id, the caller name and the access key it is given, and keeps a new "Mcp-Session-Id" of the
// answer in `sessionID`. Gives status 0 when nothing answers within the time-out. May block.
BridgeAnswer bridgePost(const std::string& message, std::uint16_t port, std::optional<std::string>& sessionID,
                        const std::optional<std::string>& caller, const std::optional<std::string>& key,
                        std::chrono::milliseconds timeout = std::chrono::seconds(600));

// Whether every listener on the loopback port belongs to this user (and there is one), from the
// system's socket tables; the access key goes to no one else.
bool loopbackListenerIsOurs(std::uint16_t port, uid_t uid);

// What the bridge stands on; tests put their own in place.
struct MCPBridgeSeams {
    // One exchange; by default bridgePost to the port in the port file, with the key.
    std::function<BridgeAnswer(const std::string& message, std::optional<std::string>& sessionID,
                               const std::optional<std::string>& caller)>
        post;
    // Starts the program in the background: none when it is on its way, else the sentence that says why
    // it can't be. By default this executable, detached, unless there is no display to show it on.
    std::function<std::optional<std::string>()> launch;
    // After a launch, between tries: the sentence that says why the program stopped without serving,
    // once it has; none while it runs, and when it ended well (a copy that was already running took
    // over). By default from its exit status and the first line it wrote to standard error.
    std::function<std::optional<std::string>()> launchFailed;
    std::function<void(std::chrono::milliseconds)> sleep;
    int attempts = 80;
    std::chrono::milliseconds pause{250};
};

// The "--mcp" mode: agent apps that start their tool servers as child processes talk to this program
// over standard input and output, one JSON-RPC message per line. Each line is posted to the running
// program's tool server and its answer printed on one line. While the program is down, "initialize",
// "tools/list" and the other plain methods are answered here, notifications are dropped, and the first
// tool call launches the program in the background and waits for it (80 tries, a quarter second apart).
// A program that can't be started (no display, no executable) or that stops before it serves ends the
// wait at once: the call is answered with a sentence that says why, and the next call tries again.
//
// Standard input is read on a thread of its own meanwhile, so that a client that gives up on a tool call
// reaches the program at once: its "notifications/cancelled" for the call being posted is posted beside
// it (relayCancel), and the program drops the call if it still waits; nothing is printed for it then,
// and it is not tried again. A cancel of a call still in the queue takes that call out unposted.
// When standard input ends while a tool call is being relayed, its client has shut down: the call is
// cancelled the same way (inputEnded), the tool calls still queued are dropped unposted, and the bridge
// ends once the call is done with (a call whose edit had begun lands as one undo step and is answered).
// Input that ends while no tool call is under way is worked through to its last line, as before.
//
// The address is the one the serving copy left in "Agents/mcp-port" (47920 without one); the key is read
// from "Agents/mcp-token" and sent only to a listener of this user. When the server no longer knows the
// session, the bridge sends its last "initialize" again once and repeats the message. An answer with an
// error status is printed with the message's own id.
//
// Thread contract: one thread, blocking, but for relayCancel, inputEnded and relaying, which the reader
// of standard input calls; no event loop needed.
class MCPBridge {
public:
    using Seams = MCPBridgeSeams;


    MCPBridge(std::optional<std::string> caller, const MCPToolRegistry& tools, Seams seams = Seams());

    // The longest line read: the tool server's limit on a request body.
    static const std::size_t longestLine;

    // The lines to print for one line read (none or one, without its line feed). A line that is not a
    // JSON object in UTF-8 (nesting at most maximumJsonDepth deep) is answered with parseErrorLine().
    std::vector<std::string> handleLine(const std::string& line);
    // The JSON-RPC parse error with a null id, as the tool server answers unreadable bodies.
    static std::string parseErrorLine();

    // For a line read while handleLine posts a tool call, on another thread: when the line is the
    // client's "notifications/cancelled" for that call, posts it at once on a connection of its own and
    // answers true (the line is done with). The call then prints nothing unless the program answered it
    // all the same (its edit had begun). False for any other line. Thread-safe.
    bool relayCancel(const std::string& line);
    // Standard input ended, on the reader's thread: when a tool call is being relayed, posts the client's
    // cancel of it at once, as relayCancel does, and answers true. Once the program has taken that cancel
    // the call ends as a cancelled one; when no program took it (none runs), the call was waiting
    // nowhere and goes on as before. False when no tool call is being relayed. Thread-safe.
    bool inputEnded();
    // Whether a tool call with an id is being relayed now. Thread-safe.
    bool relaying() const;
    // The request id, as JSON text, that a "notifications/cancelled" line names; none for other lines.
    static std::optional<std::string> cancelledRequestID(const std::string& line);
    // The id, as JSON text, of a "tools/call" line; none for other lines.
    static std::optional<std::string> toolCallID(const std::string& line);
    // Whether the line is a "tools/call", with an id of any kind or none.
    static bool isToolCall(const std::string& line);

    const std::optional<std::string>& sessionID() const { return sessionID_; }
    bool launched() const { return launched_; }

    // The caller name: the argument after the first "--from", when there is one.
    static std::optional<std::string> callerName(const std::vector<std::string>& arguments);

private:
    BridgeAnswer exchange(const std::string& message);
    // Posts a cancel of the call being relayed, in its session, when `id` is that call's. The client's
    // own word (`asked`) cancels the call at once, or keeps a call not yet handed over from being posted;
    // the end of input cancels it only once the program has taken the cancel.
    bool relay(const std::string& id, const std::string& cancelLine, bool asked);
    // The call being relayed goes on in the bridge's session as it is now.
    void shareSession();
    // The answer's body as a line to print, with the message's id put in when the status is an error.
    std::optional<std::string> printable(const BridgeAnswer& answer, const std::string& idJSON) const;

    std::optional<std::string> caller_;
    const MCPToolRegistry& tools_;
    Seams seams_;
    std::optional<std::string> sessionID_;
    std::optional<std::string> pendingInitialize_;
    std::optional<std::string> lastInitialize_;
    bool launched_ = false;

    // The tool call being posted, for relayCancel on the reader's thread.
    mutable std::mutex flightLock_;
    std::optional<std::string> flightID_;       // its id as JSON text
    std::optional<std::string> flightSession_;  // the session it is posted in
    bool flightCancelled_ = false;
    std::optional<std::string> cancelledEarly_;  // a cancel that came before its call was posted
    int cancelsOnTheirWay_ = 0;                  // cancels of the call being posted
    std::condition_variable cancelArrived_;
};

// One line of the bridge's input, its line feed removed. A line longer than `longest` bytes is read
// to its end and dropped (tooLong), holding no more than `longest` bytes meanwhile; the last line may
// end without a line feed. May block.
enum class BridgeRead { line, tooLong, end };
BridgeRead readBridgeLine(std::istream& in, std::string& line, std::size_t longest);

// In a program the bridge launched: its start has got past opening the display, so its standard error
// no longer goes to the bridge. Does nothing in a program started otherwise.
void launchErrorsSeen();

// Runs the "--mcp" mode when the arguments ask for it and returns its exit status (0 once standard
// input ends); nothing otherwise. Called first thing in main(), before any application object exists.
std::optional<int> runStdioBridgeIfAsked(int argc, char** argv);

}  // namespace lumivane
