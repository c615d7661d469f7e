#include "agents/MCPBridge.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "agents/HTTPRequest.h"
#include "agents/LaunchText.h"
#include "agents/MCPAccessKey.h"
#include "agents/MCPEnvelope.h"
#include "agents/MCPPortFile.h"
#include "agents/MCPServer.h"
#include "agents/MCPToolRegistry.h"
#include "agents/SocketOwners.h"
#include "model/Utf8.h"
#include "platform/json/OutsideJson.h"

extern char** environ;

namespace lumivane {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kNotAnswering =
    "Lumivane isn't answering. Open Lumivane and turn on AI Agents (Lumivane menu > AI Agents\u2026).";
constexpr const char* kUnknownSession = "Unknown session; send initialize again.";

// Waits for the socket to be ready for `events` until the deadline; false on time-out or failure.
bool waitFor(int fd, short events, SteadyClock::time_point deadline) {
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60000)));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

// The status, a header and the body of one HTTP answer read whole; none when it can't be read.
struct ParsedAnswer {
    int status = 0;
    std::optional<std::string> sessionID;
    std::string body;
};

std::optional<ParsedAnswer> parseAnswer(const std::string& bytes) {
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) return std::nullopt;
    ParsedAnswer answer;
    std::istringstream head(bytes.substr(0, end));
    std::string line;
    std::getline(head, line);
    const std::size_t space = line.find(' ');
    if (!line.starts_with("HTTP/") || space == std::string::npos) return std::nullopt;
    answer.status = std::atoi(line.c_str() + space + 1);
    std::optional<std::size_t> length;
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = HTTPText::lowercased(HTTPText::trim(std::string_view(line).substr(0, colon)));
        const std::string value(HTTPText::trim(std::string_view(line).substr(colon + 1)));
        if (name == "mcp-session-id") answer.sessionID = value;
        if (name == "content-length") length = static_cast<std::size_t>(std::strtoull(value.c_str(), nullptr, 10));
    }
    answer.body = bytes.substr(end + 4);
    if (length) {
        if (answer.body.size() < *length) return std::nullopt;
        answer.body.resize(*length);
    }
    return answer;
}

// Why the program can't be started from here, as the sentence the agent passes on.
std::string cannotStart(const std::string& why, const std::string& advice) {
    return "Lumivane isn't open, and it couldn't be started from here: " + why + " " + advice;
}

constexpr const char* kOpenItYourself = "Open Lumivane yourself, then try again.";
// Set for a program the bridge launches, whose standard error the bridge then reads if it stops.
constexpr const char* kLaunchVariable = "LUMIVANE_BRIDGE_LAUNCH";

bool variableSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The first line of what a program wrote, trimmed and shortened, when it is readable text.
std::string firstLine(const std::string& bytes) {
    for (std::string_view line : LaunchText::split(bytes, '\n')) {
        const std::string_view text = HTTPText::trim(line);
        if (text.empty()) continue;
        return isUTF8(text) ? quotedExcerpt(text) : std::string();
    }
    return {};
}

// Starts this executable in the background, as its own session, and watches it until it serves: its
// standard error goes to an unnamed file of its own, so that a start that fails can say why.
class ProgramLauncher {
public:
    ~ProgramLauncher() { forget(); }

    std::optional<std::string> launch() {
        forget();
        // Without a display the program can't open its window and stops at once; say so before trying.
        if (!variableSet("DISPLAY") && !variableSet("WAYLAND_DISPLAY") && !variableSet("QT_QPA_PLATFORM"))
            return cannotStart("there is no display to show it on (DISPLAY and WAYLAND_DISPLAY aren't set for "
                               "this app).",
                               "Open Lumivane, or connect the app again in Lumivane > Settings > Magic.");
        char path[] = "/proc/self/exe";
        char* arguments[] = {path, nullptr};
        errors_ = errorFile();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The program must not write into the agent app's pipe, nor hold it open.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (errors_ >= 0)
            posix_spawn_file_actions_adddup2(&actions, errors_, 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGCHLD);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
        // The program is told that its early errors are watched (launchErrorsSeen() ends that).
        std::vector<char*> environment;
        for (char** variable = environ; *variable; ++variable)
            if (!std::string_view(*variable).starts_with(kLaunchVariable + std::string("="))) environment.push_back(*variable);
        std::string mark = kLaunchVariable + std::string("=1");
        environment.push_back(mark.data());
        environment.push_back(nullptr);
        pid_t child = 0;
        const int error = posix_spawn(&child, path, &actions, &attributes, arguments, environment.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            forget();
            return cannotStart(std::string(std::strerror(error)) + ".", kOpenItYourself);
        }
        child_ = child;
        return std::nullopt;
    }

    std::optional<std::string> failed() {
        if (child_ <= 0) return std::nullopt;
        int status = 0;
        const pid_t ended = ::waitpid(child_, &status, WNOHANG);
        if (ended == 0) return std::nullopt;  // still starting
        child_ = 0;
        // Gone without a status, or ended well: a copy already running took the launch over.
        if (ended < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            forget();
            return std::nullopt;
        }
        std::string said;
        if (errors_ >= 0) {
            char chunk[4096];
            const ssize_t n = ::pread(errors_, chunk, sizeof chunk, 0);
            if (n > 0) said = firstLine(std::string(chunk, static_cast<std::size_t>(n)));
        }
        forget();
        const std::string how = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                                  : std::string(::strsignal(WTERMSIG(status)));
        return cannotStart("it stopped at once (" + (said.empty() ? how : said + "; " + how) + ").", kOpenItYourself);
    }

private:
    // An unnamed file, readable by this user alone, that goes away with the last process holding it; the
    // program stops writing into it once it has started (launchErrorsSeen).
    static int errorFile() {
        std::error_code error;
        const std::string folder = std::filesystem::temp_directory_path(error).string();
        const std::string place = error || folder.empty() ? std::string("/tmp") : folder;
        int fd = ::open(place.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        std::string name = place + "/lumivane-launch-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
        return fd;
    }

    // Stops watching: an earlier child that has ended is reaped, one that still runs is left to run.
    void forget() {
        if (child_ > 0) {
            int status = 0;
            ::waitpid(child_, &status, WNOHANG);
        }
        child_ = 0;
        if (errors_ >= 0) ::close(errors_);
        errors_ = -1;
    }

    pid_t child_ = 0;
    int errors_ = -1;
};

BridgeAnswer postToServingCopy(const std::string& message, std::optional<std::string>& sessionID,
                               const std::optional<std::string>& caller) {
    const auto entry = MCPPortFile::read();
    const std::uint16_t port = entry ? entry->port : MCPServer::defaultPort;
    if (!loopbackListenerIsOurs(port, ::getuid())) return {};
    return bridgePost(message, port, sessionID, caller, MCPAccessKey::read());
}

// Prints one line: UTF-8 only, line feeds turned into spaces, written in one go.
void printLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

void launchErrorsSeen() {
    if (!variableSet(kLaunchVariable)) return;
    ::unsetenv(kLaunchVariable);
    // What the program writes from now on goes where it went before the bridge watched the start.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    ::dup2(null, STDERR_FILENO);
    ::close(null);
}

bool loopbackListenerIsOurs(std::uint16_t port, uid_t uid) {
    auto owners = SocketOwners::listenerOwners(SocketOwners::read("/proc/net/tcp"), port);
    const auto six = SocketOwners::listenerOwners(SocketOwners::read("/proc/net/tcp6"), port);
    owners.insert(owners.end(), six.begin(), six.end());
    return !owners.empty() && std::all_of(owners.begin(), owners.end(), [&](uid_t owner) { return owner == uid; });
}

BridgeAnswer bridgePost(const std::string& message, std::uint16_t port, std::optional<std::string>& sessionID,
                        const std::optional<std::string>& caller, const std::optional<std::string>& key,
                        std::chrono::milliseconds timeout) {
    const auto deadline = SteadyClock::now() + timeout;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};

    std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nContent-Type: application/json\r\nAccept: application/json, text/event-stream\r\n"
                          "Content-Length: " + std::to_string(message.size()) + "\r\nConnection: close\r\n";
    if (sessionID) request += "Mcp-Session-Id: " + *sessionID + "\r\n";
    if (caller) request += "X-Lumivane-From: " + *caller + "\r\n";
    if (key) request += "Authorization: Bearer " + *key + "\r\n";
    request += "\r\n" + message;

    std::size_t sent = 0;
    while (sent < request.size()) {
        if (!waitFor(fd, POLLOUT, deadline)) return {};
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        sent += static_cast<std::size_t>(n);
    }
    std::string bytes;
    char chunk[65536];
    while (true) {
        if (!waitFor(fd, POLLIN, deadline)) return {};
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {};
        if (n == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    const auto answer = parseAnswer(bytes);
    if (!answer) return {};
    if (answer->sessionID) sessionID = answer->sessionID;
    BridgeAnswer out;
    out.status = answer->status;
    if (!answer->body.empty()) out.body = answer->body;
    return out;
}

MCPBridge::MCPBridge(std::optional<std::string> caller, const MCPToolRegistry& tools, Seams seams)
    : caller_(std::move(caller)), tools_(tools), seams_(std::move(seams)) {
    if (!seams_.post) seams_.post = postToServingCopy;
    if (!seams_.launch) {
        auto launcher = std::make_shared<ProgramLauncher>();
        seams_.launch = [launcher] { return launcher->launch(); };
        if (!seams_.launchFailed) seams_.launchFailed = [launcher] { return launcher->failed(); };
    }
    if (!seams_.launchFailed) seams_.launchFailed = [] { return std::optional<std::string>(); };
    if (!seams_.sleep) seams_.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
}

std::optional<std::string> MCPBridge::callerName(const std::vector<std::string>& arguments) {
    const auto from = std::find(arguments.begin(), arguments.end(), "--from");
    if (from == arguments.end() || from + 1 == arguments.end()) return std::nullopt;
    return *(from + 1);
}

BridgeAnswer MCPBridge::exchange(const std::string& message) {
    // An empty body is no body, whoever made the answer: nothing empty is ever printed as a line.
    auto post = [&] {
        BridgeAnswer posted = seams_.post(message, sessionID_, caller_);
        if (posted.body && posted.body->empty()) posted.body.reset();
        return posted;
    };
    BridgeAnswer answer = post();
    if (answer.status != 404 || !answer.body) return answer;
    const auto body = parseOutsideJson(*answer.body);
    if (body.is_discarded() || !body.is_object() || !body.contains("error") || !body["error"].is_object() ||
        body["error"].value("message", "") != kUnknownSession)
        return answer;
    // The server forgot the session (it restarted, or the session expired): start a new one once.
    sessionID_.reset();
    if (lastInitialize_ && *lastInitialize_ != message) (void)seams_.post(*lastInitialize_, sessionID_, caller_);
    shareSession();  // a cancel of the call from now on goes in the new session
    return post();
}

std::optional<std::string> MCPBridge::printable(const BridgeAnswer& answer, const std::string& idJSON) const {
    if (!answer.body || !HTTPText::isUTF8(*answer.body)) return std::nullopt;
    if (answer.status == 200 || answer.status == 202) return *answer.body;
    auto body = parseOutsideJson(*answer.body);
    if (body.is_discarded() || !body.is_object()) return *answer.body;
    body["id"] = nlohmann::json::parse(idJSON);
    return MCPEnvelope::text(body);
}

const std::size_t MCPBridge::longestLine = HTTPRequest::Limits{}.bodyBytes;

std::string MCPBridge::parseErrorLine() {
    return MCPEnvelope::text(MCPEnvelope::error(nullptr, MCPEnvelope::parseError, "Parse error"));
}

namespace {

// A readable JSON-RPC message of the client's, or a discarded value.
nlohmann::json messageOf(const std::string& line) {
    if (!HTTPText::isUTF8(line)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return parseOutsideJson(line);
}

bool hasMethod(const nlohmann::json& message, const char* method) {
    if (message.is_discarded() || !message.is_object()) return false;
    const auto named = message.find("method");
    return named != message.end() && named->is_string() && named->get<std::string>() == method;
}

std::optional<std::string> methodIDOf(const std::string& line, const char* method, const char* idKey) {
    const nlohmann::json message = messageOf(line);
    if (!hasMethod(message, method)) return std::nullopt;
    const nlohmann::json* holder = &message;
    if (std::string_view(idKey) == "requestId") {
        const auto params = message.find("params");
        if (params == message.end() || !params->is_object()) return std::nullopt;
        holder = &*params;
    }
    const auto id = holder->find(idKey);
    if (id == holder->end() || !(id->is_string() || id->is_number())) return std::nullopt;
    return id->dump();
}

}  // namespace

std::optional<std::string> MCPBridge::cancelledRequestID(const std::string& line) {
    return methodIDOf(line, "notifications/cancelled", "requestId");
}

std::optional<std::string> MCPBridge::toolCallID(const std::string& line) { return methodIDOf(line, "tools/call", "id"); }

bool MCPBridge::isToolCall(const std::string& line) { return hasMethod(messageOf(line), "tools/call"); }

bool MCPBridge::relay(const std::string& id, const std::string& cancelLine, bool asked) {
    std::optional<std::string> session;
    {
        std::lock_guard guard(flightLock_);
        if (flightID_ != id) {
            // The call may be on its way to handleLine, past the queue: it is not posted then.
            if (asked) cancelledEarly_ = id;
            return false;
        }
        if (asked) flightCancelled_ = true;
        ++cancelsOnTheirWay_;
        session = flightSession_;
    }
    const BridgeAnswer taken = seams_.post(cancelLine, session, caller_);
    {
        std::lock_guard guard(flightLock_);
        if (!asked && taken.status == 202 && flightID_ == id) flightCancelled_ = true;
        --cancelsOnTheirWay_;
    }
    cancelArrived_.notify_all();
    return true;
}

bool MCPBridge::relayCancel(const std::string& line) {
    const auto id = cancelledRequestID(line);
    return id && relay(*id, line, true);
}

bool MCPBridge::inputEnded() {
    std::optional<std::string> id;
    {
        std::lock_guard guard(flightLock_);
        id = flightID_;
    }
    if (!id) return false;
    const nlohmann::json cancel = {{"jsonrpc", "2.0"},
                                   {"method", "notifications/cancelled"},
                                   {"params", {{"requestId", nlohmann::json::parse(*id)}, {"reason", "The client closed its input."}}}};
    (void)relay(*id, MCPEnvelope::text(cancel), false);
    return true;
}

bool MCPBridge::relaying() const {
    std::lock_guard guard(flightLock_);
    return flightID_.has_value();
}

void MCPBridge::shareSession() {
    std::lock_guard guard(flightLock_);
    flightSession_ = sessionID_;
}

std::vector<std::string> MCPBridge::handleLine(const std::string& line) {
    if (HTTPText::trim(line).empty()) return {};
    const auto message = HTTPText::isUTF8(line) ? parseOutsideJson(line) : nlohmann::json(nlohmann::json::value_t::discarded);
    // What the tool server would refuse as unreadable is answered here, without waking the program.
    if (message.is_discarded() || !message.is_object()) return {parseErrorLine()};
    const bool hasID = message.contains("id");
    const nlohmann::json id = hasID ? message["id"] : nlohmann::json(nullptr);
    const std::string idJSON = id.dump();
    std::string method;
    if (message.contains("method") && message["method"].is_string()) method = message["method"];

    std::vector<std::string> out;
    auto print = [&](const std::optional<std::string>& text) {
        if (text && hasID) out.push_back(*text);
    };

    if (method != "tools/call") {
        if (method == "initialize") lastInitialize_ = line;
        const BridgeAnswer answer = exchange(line);
        if (answer.status == 202) return out;
        if (answer.status != 0) {
            print(printable(answer, idJSON));
            return out;
        }
        if (method == "initialize") pendingInitialize_ = line;
        if (!method.empty() && hasID) {
            auto local = MCPServer::handleRPCMethod(message, tools_);
            out.push_back(MCPEnvelope::text(
                local ? *local : MCPEnvelope::error(id, MCPEnvelope::methodNotFound, "Method not found: " + quotedExcerpt(method))));
        }
        return out;
    }

    // A tool call: the program must answer it, so start it if need be. A cancel that comes meanwhile
    // (relayCancel) ends it without a word.
    struct Flight {
        MCPBridge& bridge;
        Flight(MCPBridge& b, std::optional<std::string> id) : bridge(b) {
            std::lock_guard guard(bridge.flightLock_);
            bridge.flightID_ = std::move(id);
            bridge.flightSession_ = bridge.sessionID_;
            bridge.flightCancelled_ = bridge.flightID_ && bridge.flightID_ == std::exchange(bridge.cancelledEarly_, std::nullopt);
        }
        ~Flight() {
            std::lock_guard guard(bridge.flightLock_);
            bridge.flightID_.reset();
            bridge.flightCancelled_ = false;
        }
        // Whether the call is cancelled; a cancel on its way is waited for, as the program may drop the
        // call before the cancel's own answer comes back.
        bool cancelled() const {
            std::unique_lock guard(bridge.flightLock_);
            bridge.cancelArrived_.wait(guard, [this] { return bridge.cancelsOnTheirWay_ == 0; });
            return bridge.flightCancelled_;
        }
    } flight(*this, hasID ? std::optional<std::string>(idJSON) : std::nullopt);
    bool launched = launched_;
    std::optional<BridgeAnswer> answer;
    std::optional<std::string> notStarted;
    for (int attempt = 1; attempt <= seams_.attempts && !notStarted; ++attempt) {
        bool failed = false;
        if (pendingInitialize_) {
            const BridgeAnswer initialized = seams_.post(*pendingInitialize_, sessionID_, caller_);
            if (initialized.status != 0)
                pendingInitialize_.reset();
            else
                failed = true;
        }
        // A call its client cancelled before the program answered: nothing to say, nothing to try again.
        if (flight.cancelled()) break;
        if (!failed) {
            shareSession();
            BridgeAnswer posted = exchange(line);
            if (posted.status != 0) {
                answer = std::move(posted);
                break;
            }
            if (flight.cancelled()) break;
        }
        // A program that can't start, or stops before it serves, is not waited for.
        notStarted = launched ? seams_.launchFailed() : seams_.launch();
        if (notStarted) {
            launched = false;  // the next call tries again
            break;
        }
        launched = true;
        seams_.sleep(seams_.pause);
    }
    if (!answer && flight.cancelled()) {
        launched_ = launched;
        return out;
    }
    if (answer) {
        if (answer->status == 200 || answer->status == 202) launched = false;
        if (answer->status == 202) answer->body.reset();
        if (answer->body) {
            print(printable(*answer, idJSON));
            launched_ = launched;
            return out;
        }
    }
    if (hasID)
        out.push_back(MCPEnvelope::text(
            MCPEnvelope::error(id, MCPEnvelope::notAnswering, notStarted ? *notStarted : std::string(kNotAnswering))));
    launched_ = launched;
    return out;
}

BridgeRead readBridgeLine(std::istream& in, std::string& line, std::size_t longest) {
    line.clear();
    std::streambuf* bytes = in.rdbuf();
    bool any = false, tooLong = false;
    while (true) {
        const int c = bytes->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            if (!any) return BridgeRead::end;
            break;
        }
        any = true;
        if (c == '\n') break;
        if (tooLong) continue;  // the rest of an overlong line is read and dropped
        if (line.size() == longest) {
            tooLong = true;
            line.clear();
            line.shrink_to_fit();
            continue;
        }
        line.push_back(static_cast<char>(c));
    }
    return tooLong ? BridgeRead::tooLong : BridgeRead::line;
}

std::optional<int> runStdioBridgeIfAsked(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    if (std::find(arguments.begin(), arguments.end(), "--mcp") == arguments.end()) return std::nullopt;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Standard input is read through std::cin alone: let it keep a buffer of its own.
    std::ios::sync_with_stdio(false);
    // A launched program is watched until it serves (its exit status tells a failed start); then left
    // to run on its own.
    ::signal(SIGCHLD, SIG_DFL);
    ::signal(SIGPIPE, SIG_IGN);
    MCPBridge bridge(MCPBridge::callerName(arguments), MCPToolRegistry::shared());
    // The reader's thread hands the lines over in order; a cancel goes to the call being posted at
    // once, or takes a queued call out.
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<std::pair<BridgeRead, std::string>> queue;
    bool ended = false;
    std::thread reader([&] {
        std::string line;
        while (true) {
            const BridgeRead read = readBridgeLine(std::cin, line, MCPBridge::longestLine);
            if (read == BridgeRead::end) {
                // The client has shut down. A tool call being relayed is cancelled as its own cancel
                // would, and the calls queued behind it are not posted: none of them is wanted now.
                std::unique_lock guard(lock);
                ended = true;
                if (bridge.relaying())
                    std::erase_if(queue, [](const auto& entry) {
                        return entry.first == BridgeRead::line && MCPBridge::isToolCall(entry.second);
                    });
                arrived.notify_one();
                guard.unlock();
                (void)bridge.inputEnded();
                return;
            }
            std::lock_guard guard(lock);
            if (const auto id = read == BridgeRead::line ? MCPBridge::cancelledRequestID(line) : std::nullopt) {
                const auto queued = std::find_if(queue.begin(), queue.end(), [&](const auto& entry) {
                    return entry.first == BridgeRead::line && MCPBridge::toolCallID(entry.second) == id;
                });
                if (queued != queue.end()) {
                    queue.erase(queued);
                    continue;
                }
                if (bridge.relayCancel(line)) continue;
            }
            queue.emplace_back(read, std::move(line));
            arrived.notify_one();
        }
    });
    while (true) {
        std::unique_lock guard(lock);
        arrived.wait(guard, [&] { return ended || !queue.empty(); });
        if (queue.empty()) break;
        auto [read, line] = std::move(queue.front());
        queue.pop_front();
        guard.unlock();
        if (read == BridgeRead::tooLong) {
            printLine(MCPBridge::parseErrorLine());
            continue;
        }
        for (const auto& answer : bridge.handleLine(line)) printLine(answer);
    }
    reader.join();
    return 0;
}

}  // namespace lumivane
