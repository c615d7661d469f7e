#include "agents/MCPListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "agents/SocketOwners.h"
#include "platform/dispatch/MainThread.h"

namespace lumivane {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kListenID = 0;
constexpr std::uint64_t kWakeID = 1;
constexpr std::size_t kReadChunk = 64 * 1024;
// Connections taken from the queue in one pass, so that a stream of new ones never starves the others.
constexpr int kAcceptsPerPass = 32;
// How often a listener on a clock of its own looks at the time.
constexpr int kOwnClockStepMilliseconds = 20;

enum class Stage {
    head,      // unproven: the request line and headers are still arriving
    body,      // the head passed the gate: the body is arriving
    handed,    // the main thread answers
    sending,   // the I/O thread sends an answer
    draining,  // answered, write side shut: what the peer still sends is read and dropped
};
constexpr std::size_t kStages = 5;

struct Connection {
    int fd = -1;
    Stage stage = Stage::head;
    std::string in;
    std::size_t wanted = 0;  // bytes the request needs, once its head has passed
    Clock::time_point accepted;
    Clock::time_point lastByte;
    Clock::time_point since;  // sending and draining: when that began
    bool lingers = false;     // the answer came before the whole request: drain after it
    std::string out;
    std::size_t sent = 0;
    std::size_t drained = 0;
    std::optional<std::optional<uid_t>> owner;  // the peer's uid, once asked

    // The peer's uid, looked up at most once per connection.
    MCPGate::PeerOwner peerOwner() {
        return [this] {
            if (!owner) owner = SocketOwners::peerOwner(fd);
            return *owner;
        };
    }
};

// Sends what the socket takes now; true when everything is sent.
bool sendSome(Connection& c) {
    while (c.sent < c.out.size()) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n > 0) {
            c.sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        } else {
            c.sent = c.out.size();  // the peer is gone: nothing more to send
        }
    }
    return true;
}

// Ends a connection whose request was read to its end: no more sending, what is already there read so
// that the peer gets the answer rather than a reset, then closed.
void finish(int fd) {
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    for (int i = 0; i < 16 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(fd);
}

}  // namespace

struct MCPListener::State {
    int listenFD = -1;
    int epollFD = -1;
    int wakeFD = -1;
    std::shared_ptr<MCPGate> gate;
    Limits limits;
    Deliver deliver;
    Gone gone;
    std::thread thread;
    std::atomic<bool> stopping{false};

    // I/O thread only. Ids grow with each connection, so the map runs from the oldest.
    std::map<std::uint64_t, Connection> connections;
    std::array<int, kStages> staged{};
    std::uint64_t nextID = 2;

    // Connections handed to the main thread and not yet answered: their sockets are the main thread's.
    std::mutex handedLock;
    std::unordered_map<std::uint64_t, int> handed;

    // What is left of answers the main thread could not send at once (empty: only closing is left),
    // taken up by the I/O thread.
    std::mutex outboxLock;
    std::vector<std::pair<std::uint64_t, std::string>> outbox;

    // Requests for the main thread, taken up there in one pass of its loop; `deliver` and `gone` are
    // read under the same lock.
    std::mutex inboxLock;
    std::vector<std::pair<std::uint64_t, MCPGate::Incoming>> inbox;

    ~State() {
        for (auto& [id, c] : connections) ::close(c.fd);
        if (listenFD >= 0) ::close(listenFD);
        if (wakeFD >= 0) ::close(wakeFD);
        if (epollFD >= 0) ::close(epollFD);
    }

    void wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFD, &one, sizeof one);
    }

    Clock::time_point now() const { return limits.clock ? limits.clock() : Clock::now(); }
    int count(Stage stage) const { return staged[static_cast<std::size_t>(stage)]; }
    void setStage(Connection& c, Stage stage) {
        --staged[static_cast<std::size_t>(c.stage)];
        ++staged[static_cast<std::size_t>(stage)];
        c.stage = stage;
    }
    // Requests being read, or handed and not yet answered.
    int live() {
        std::lock_guard guard(handedLock);
        return count(Stage::head) + count(Stage::body) + static_cast<int>(handed.size());
    }

    void run(const std::shared_ptr<State>& self);
    void acceptAll(const std::shared_ptr<State>& self);
    bool makeRoom(const std::shared_ptr<State>& self);
    void readFrom(std::uint64_t id, const std::shared_ptr<State>& self);
    bool advance(std::uint64_t id, Connection& c, const std::shared_ptr<State>& self);
    void complete(std::uint64_t id, Connection& c, MCPGate::Verdict verdict, const std::shared_ptr<State>& self);
    void drain(std::uint64_t id);
    void answerNow(std::uint64_t id, Connection& c, const HTTPResponse& response, bool lingers);
    void write(std::uint64_t id);
    void close(std::uint64_t id);
    void trimClosing();
    void takeOutbox();
    void expire();
    int timeoutMilliseconds() const;
    void handToMain(std::uint64_t id, MCPGate::Incoming incoming, const std::shared_ptr<State>& self);
    void hungUp(std::uint64_t id, const std::shared_ptr<State>& self);
    void closeLater(std::uint64_t id, std::string rest);
};

MCPListener::Started MCPListener::start(std::uint16_t port, std::shared_ptr<MCPGate> gate, Limits limits,
                                        Deliver deliver, Gone gone) {
    Started started;
    auto state = std::make_shared<State>();
    auto fail = [&](const char*) {
        started.error = errno;
        started.message = std::system_category().message(errno);
        return std::move(started);
    };

    state->listenFD = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (state->listenFD < 0) return fail("socket");
    const int on = 1;
    ::setsockopt(state->listenFD, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(state->listenFD, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return fail("bind");
    if (::listen(state->listenFD, 512) != 0) return fail("listen");
    socklen_t length = sizeof address;
    if (::getsockname(state->listenFD, reinterpret_cast<sockaddr*>(&address), &length) != 0) return fail("name");

    state->epollFD = ::epoll_create1(EPOLL_CLOEXEC);
    if (state->epollFD < 0) return fail("epoll");
    state->wakeFD = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state->wakeFD < 0) return fail("eventfd");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kListenID;
    ::epoll_ctl(state->epollFD, EPOLL_CTL_ADD, state->listenFD, &event);
    event.data.u64 = kWakeID;
    ::epoll_ctl(state->epollFD, EPOLL_CTL_ADD, state->wakeFD, &event);

    const std::uint16_t actual = ntohs(address.sin_port);
    gate->setPort(actual);
    state->gate = gate;
    state->limits = std::move(limits);
    state->deliver = std::move(deliver);
    state->gone = std::move(gone);
    state->thread = std::thread([state] {
        ::pthread_setname_np(::pthread_self(), "lumivane.mcp");
        state->run(state);
    });
    started.listener.reset(new MCPListener(state, actual, std::move(gate)));
    return started;
}

MCPListener::MCPListener(std::shared_ptr<State> state, std::uint16_t port, std::shared_ptr<MCPGate> gate)
    : state_(std::move(state)), port_(port), gate_(std::move(gate)) {}

MCPListener::~MCPListener() {
    state_->stopping.store(true);
    state_->wake();
    if (state_->thread.joinable()) state_->thread.join();
    // Requests still on their way to the main thread find no one to deliver to.
    std::lock_guard guard(state_->inboxLock);
    state_->deliver = nullptr;
    state_->gone = nullptr;
}

void MCPListener::respond(std::uint64_t connection, const HTTPResponse& response) {
    int fd = -1;
    {
        std::lock_guard guard(state_->handedLock);
        const auto it = state_->handed.find(connection);
        if (it == state_->handed.end()) return;
        fd = it->second;
        state_->handed.erase(it);
    }
    // Answered from here, so that the answer does not wait for the I/O thread to wake; the I/O thread
    // closes the socket afterwards, or sends the rest when the socket is full.
    Connection c;
    c.fd = fd;
    c.out = response.bytes();
    const bool all = sendSome(c);
    if (all) ::shutdown(fd, SHUT_WR);
    state_->closeLater(connection, all ? std::string() : c.out.substr(c.sent));
}

void MCPListener::drop(std::uint64_t connection) {
    {
        std::lock_guard guard(state_->handedLock);
        if (state_->handed.erase(connection) == 0) return;
    }
    state_->closeLater(connection, {});
}

void MCPListener::State::closeLater(std::uint64_t id, std::string rest) {
    bool first = false;
    {
        std::lock_guard guard(outboxLock);
        first = outbox.empty();
        outbox.emplace_back(id, std::move(rest));
    }
    if (first) wake();
}

void MCPListener::State::run(const std::shared_ptr<State>& self) {
    std::vector<epoll_event> events(128);
    while (!stopping.load()) {
        const int n = ::epoll_wait(epollFD, events.data(), static_cast<int>(events.size()), timeoutMilliseconds());
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t id = events[static_cast<std::size_t>(i)].data.u64;
            if (id == kListenID) {
                acceptAll(self);
            } else if (id == kWakeID) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t r = ::read(wakeFD, &count, sizeof count);
                takeOutbox();
            } else {
                const auto it = connections.find(id);
                if (it == connections.end()) continue;
                switch (it->second.stage) {
                case Stage::head:
                case Stage::body: readFrom(id, self); break;
                case Stage::sending: write(id); break;
                case Stage::draining: drain(id); break;
                case Stage::handed: hungUp(id, self); break;
                }
            }
        }
        expire();
    }
}

void MCPListener::State::acceptAll(const std::shared_ptr<State>& self) {
    for (int taken = 0; taken < kAcceptsPerPass; ++taken) {
        const int fd = ::accept4(listenFD, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN, or out of descriptors: try again on the next wake
        }
        const bool room = makeRoom(self);
        const std::uint64_t id = nextID++;
        Connection c;
        c.fd = fd;
        c.accepted = c.lastByte = now();
        ++staged[static_cast<std::size_t>(Stage::head)];
        auto [it, inserted] = connections.emplace(id, std::move(c));
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = id;
        ::epoll_ctl(epollFD, EPOLL_CTL_ADD, fd, &event);
        if (!room) {
            answerNow(id, it->second,
                      MCPGate::refusal(HTTPStatus::unavailable,
                                       "Lumivane has too many open connections; try again in a moment."),
                      true);
            continue;
        }
        // Bytes that came with the connection are read at once rather than after another wait.
        readFrom(id, self);
    }
}

// Before a new connection. Unproven connections that have had `settle` to send their head share
// `unproven` places; beyond that, or when every place is taken, the oldest unproven connection goes
// (after a last look at what it has sent, which may prove it). False when every place is held by a
// proven request.
bool MCPListener::State::makeRoom(const std::shared_ptr<State>& self) {
    const auto time = now();
    std::uint64_t after = 0;
    while (true) {
        const bool full = live() >= limits.connections;
        if (!full && count(Stage::head) < limits.unproven) return true;
        auto it = connections.upper_bound(after);
        while (it != connections.end() && it->second.stage != Stage::head) ++it;
        if (it == connections.end()) return !full;
        // The others are newer still: none of them is slow yet.
        if (!full && time - it->second.accepted < limits.settle) return true;
        const std::uint64_t id = it->first;
        after = id;
        readFrom(id, self);
        const auto still = connections.find(id);
        if (still == connections.end() || still->second.stage != Stage::head) continue;
        answerNow(id, still->second,
                  MCPGate::refusal(HTTPStatus::unavailable,
                                   "Lumivane has too many open connections; try again in a moment."),
                  true);
    }
}

void MCPListener::State::readFrom(std::uint64_t id, const std::shared_ptr<State>& self) {
    char chunk[kReadChunk];
    while (true) {
        const auto it = connections.find(id);
        if (it == connections.end()) return;
        Connection& c = it->second;
        // An unproven connection holds no more than a head; a proven one no more than its request.
        const std::size_t room = c.stage == Stage::head ? limits.headerBytes + 1 - std::min(c.in.size(), limits.headerBytes)
                                                        : c.wanted - std::min(c.in.size(), c.wanted);
        const ssize_t n = ::recv(c.fd, chunk, std::min(room, sizeof chunk), 0);
        if (n > 0) {
            c.in.append(chunk, static_cast<std::size_t>(n));
            c.lastByte = now();
            if (!advance(id, c, self)) return;
        } else if (n == 0) {
            close(id);  // ended before a whole request: no answer
            return;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        } else {
            close(id);
            return;
        }
    }
}

// Takes the bytes read so far one step on; true while the connection still reads its request.
bool MCPListener::State::advance(std::uint64_t id, Connection& c, const std::shared_ptr<State>& self) {
    if (c.stage == Stage::body) {
        if (c.in.size() < c.wanted) return true;
        auto parse = HTTPRequest::parse(c.in, limits);
        if (parse.kind != HTTPParse::Kind::request) {
            answerNow(id, c, MCPGate::refusal(HTTPStatus::badRequest, "This isn't a request Lumivane can read."), false);
            return false;
        }
        complete(id, c, gate->judge(std::move(parse.request), c.peerOwner()), self);
        return false;
    }
    auto parse = HTTPRequest::parse(c.in, limits);
    switch (parse.kind) {
    case HTTPParse::Kind::incomplete:
        if (parse.wanted == 0) return true;
        if (auto refusal = gate->judgeHead(parse.request, c.peerOwner())) {
            answerNow(id, c, *refusal, true);
            return false;
        }
        setStage(c, Stage::body);
        c.wanted = parse.wanted;
        c.in.reserve(c.wanted);
        return true;
    case HTTPParse::Kind::refused:
        answerNow(id, c, MCPGate::refusal(parse.status, parse.reason), true);
        return false;
    case HTTPParse::Kind::request:
        complete(id, c, gate->judge(std::move(parse.request), c.peerOwner()), self);
        return false;
    }
    return false;
}

// A whole request: its refusal, or on to the main thread.
void MCPListener::State::complete(std::uint64_t id, Connection& c, MCPGate::Verdict verdict,
                                  const std::shared_ptr<State>& self) {
    if (verdict.refusal) {
        answerNow(id, c, *verdict.refusal, false);
        return;
    }
    setStage(c, Stage::handed);
    c.in.clear();
    c.in.shrink_to_fit();
    // The socket is the main thread's until it has answered; meanwhile only its hang-up is watched, once
    // (what the peer sends after its request is never read).
    epoll_event event{};
    event.events = EPOLLRDHUP | EPOLLONESHOT;
    event.data.u64 = id;
    ::epoll_ctl(epollFD, EPOLL_CTL_MOD, c.fd, &event);
    {
        std::lock_guard guard(handedLock);
        handed[id] = c.fd;
    }
    handToMain(id, std::move(verdict.incoming), self);
}

void MCPListener::State::handToMain(std::uint64_t id, MCPGate::Incoming incoming, const std::shared_ptr<State>& self) {
    bool first = false;
    {
        std::lock_guard guard(inboxLock);
        first = inbox.empty();
        inbox.emplace_back(id, std::move(incoming));
    }
    if (!first) return;
    std::weak_ptr<State> weak = self;
    runOnMain([weak] {
        const auto state = weak.lock();
        if (!state) return;
        std::vector<std::pair<std::uint64_t, MCPGate::Incoming>> batch;
        Deliver deliver;
        {
            std::lock_guard guard(state->inboxLock);
            batch.swap(state->inbox);
            deliver = state->deliver;
        }
        if (!deliver) return;
        for (auto& [connection, incoming] : batch) deliver(connection, std::move(incoming));
    });
}

// The peer of a handed request closed, ended its side or reset the connection. The main thread, which
// still owns the socket, is told unless it has already answered.
void MCPListener::State::hungUp(std::uint64_t id, const std::shared_ptr<State>& self) {
    {
        std::lock_guard guard(handedLock);
        if (!handed.contains(id)) return;
    }
    std::weak_ptr<State> weak = self;
    runOnMain([weak, id] {
        const auto state = weak.lock();
        if (!state) return;
        Gone gone;
        {
            std::lock_guard guard(state->inboxLock);
            gone = state->gone;
        }
        if (gone) gone(id);
    });
}

void MCPListener::State::answerNow(std::uint64_t id, Connection& c, const HTTPResponse& response, bool lingers) {
    setStage(c, Stage::sending);
    c.in.clear();
    c.in.shrink_to_fit();
    c.out = response.bytes();
    c.sent = 0;
    c.since = now();
    c.lingers = lingers;
    write(id);
    trimClosing();
}

void MCPListener::State::write(std::uint64_t id) {
    const auto it = connections.find(id);
    if (it == connections.end()) return;
    Connection& c = it->second;
    epoll_event event{};
    event.data.u64 = id;
    if (!sendSome(c)) {
        event.events = EPOLLOUT;
    } else if (c.lingers) {
        // The peer may still be sending its request: it gets the end of the answer, and what it sends
        // meanwhile is read and dropped for a while, so that its system does not answer it with a reset.
        ::shutdown(c.fd, SHUT_WR);
        setStage(c, Stage::draining);
        c.out.clear();
        c.out.shrink_to_fit();
        c.since = now();
        event.events = EPOLLIN;
    } else {
        close(id);
        return;
    }
    if (::epoll_ctl(epollFD, EPOLL_CTL_MOD, c.fd, &event) != 0) ::epoll_ctl(epollFD, EPOLL_CTL_ADD, c.fd, &event);
    if (c.stage == Stage::draining) drain(id);
}

void MCPListener::State::drain(std::uint64_t id) {
    const auto it = connections.find(id);
    if (it == connections.end()) return;
    Connection& c = it->second;
    char sink[kReadChunk];
    while (c.drained <= limits.lingerBytes) {
        const ssize_t n = ::recv(c.fd, sink, sizeof sink, 0);
        if (n > 0) {
            c.drained += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            break;  // the peer has finished, or is gone
        }
    }
    close(id);
}

void MCPListener::State::close(std::uint64_t id) {
    const auto it = connections.find(id);
    if (it == connections.end()) return;
    ::epoll_ctl(epollFD, EPOLL_CTL_DEL, it->second.fd, nullptr);
    if (it->second.stage == Stage::draining)
        ::close(it->second.fd);
    else
        finish(it->second.fd);
    --staged[static_cast<std::size_t>(it->second.stage)];
    connections.erase(it);
}

// Keeps the connections that are only closing within their own number, the oldest closed first.
void MCPListener::State::trimClosing() {
    auto it = connections.begin();
    while (count(Stage::sending) + count(Stage::draining) > limits.closing && it != connections.end()) {
        const std::uint64_t id = it->first;
        const bool closing = it->second.stage == Stage::sending || it->second.stage == Stage::draining;
        ++it;
        if (closing) close(id);
    }
}

void MCPListener::State::takeOutbox() {
    std::vector<std::pair<std::uint64_t, std::string>> answers;
    {
        std::lock_guard guard(outboxLock);
        answers.swap(outbox);
    }
    for (auto& [id, rest] : answers) {
        const auto it = connections.find(id);
        if (it == connections.end()) continue;
        if (rest.empty()) {
            close(id);
            continue;
        }
        Connection& c = it->second;
        setStage(c, Stage::sending);
        c.out = std::move(rest);
        c.sent = 0;
        c.since = now();
        c.lingers = false;
        write(id);
    }
    trimClosing();
}

void MCPListener::State::expire() {
    const auto time = now();
    std::vector<std::uint64_t> late;
    std::vector<std::uint64_t> done;
    for (const auto& [id, c] : connections) {
        switch (c.stage) {
        case Stage::head:
            if (time - c.accepted >= std::min(limits.head, limits.whole) || time - c.lastByte >= limits.idle)
                late.push_back(id);
            break;
        case Stage::body:
            if (time - c.accepted >= limits.whole || time - c.lastByte >= limits.idle) late.push_back(id);
            break;
        case Stage::sending:
            if (time - c.since >= limits.whole) done.push_back(id);
            break;
        case Stage::draining:
            if (time - c.since >= limits.linger) done.push_back(id);
            break;
        case Stage::handed: break;
        }
    }
    for (const auto id : done) close(id);
    for (const auto id : late)
        answerNow(id, connections.at(id),
                  MCPGate::refusal(HTTPStatus::requestTimeout, "The request took too long to arrive; send it again."),
                  true);
}

int MCPListener::State::timeoutMilliseconds() const {
    auto soonest = Clock::time_point::max();
    for (const auto& [id, c] : connections) {
        switch (c.stage) {
        case Stage::head:
            soonest = std::min({soonest, c.lastByte + limits.idle, c.accepted + std::min(limits.head, limits.whole)});
            break;
        case Stage::body: soonest = std::min({soonest, c.lastByte + limits.idle, c.accepted + limits.whole}); break;
        case Stage::sending: soonest = std::min(soonest, c.since + limits.whole); break;
        case Stage::draining: soonest = std::min(soonest, c.since + limits.linger); break;
        case Stage::handed: break;
        }
    }
    const int most = limits.clock ? kOwnClockStepMilliseconds : 60000;
    if (soonest == Clock::time_point::max()) return limits.clock ? most : -1;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - now()).count();
    return static_cast<int>(std::clamp<long long>(wait + 1, 0, most));
}

}  // namespace lumivane
