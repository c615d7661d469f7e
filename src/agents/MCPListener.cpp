#include "agents/MCPListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dispatch/MainThread.h"

namespace lumivane {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kListenID = 0;
constexpr std::uint64_t kWakeID = 1;
constexpr std::size_t kReadChunk = 64 * 1024;

struct Connection {
    int fd = -1;
    std::string in;
    std::size_t wanted = 0;  // bytes the request needs, once its header block is whole
    Clock::time_point accepted;
    Clock::time_point lastByte;
    bool waiting = false;  // handed to the main thread
    std::string out;
    std::size_t sent = 0;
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

// Ends a connection after its answer: no more sending, unread bytes drained so that the peer gets the
// answer rather than a reset, then closed.
void finish(int fd) {
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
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
    std::thread thread;
    std::atomic<bool> stopping{false};

    // I/O thread only.
    std::unordered_map<std::uint64_t, Connection> connections;
    std::uint64_t nextID = 2;

    // Connections handed to the main thread: their sockets are the main thread's to answer on.
    std::mutex handedLock;
    std::unordered_map<std::uint64_t, int> handed;

    // What is left of answers the main thread could not send at once (empty: only closing is left),
    // taken up by the I/O thread.
    std::mutex outboxLock;
    std::vector<std::pair<std::uint64_t, std::string>> outbox;

    // Requests for the main thread, taken up there in one pass of its loop.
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

    void run(const std::shared_ptr<State>& self);
    void acceptAll(const std::shared_ptr<State>& self);
    void readFrom(std::uint64_t id, Connection& c, const std::shared_ptr<State>& self);
    void answerNow(std::uint64_t id, Connection& c, const HTTPResponse& response);
    void write(std::uint64_t id);
    void close(std::uint64_t id);
    void takeOutbox();
    void expire();
    int timeoutMilliseconds() const;
    void handToMain(std::uint64_t id, MCPGate::Incoming incoming, const std::shared_ptr<State>& self);
};

MCPListener::Started MCPListener::start(std::uint16_t port, std::shared_ptr<MCPGate> gate, Limits limits,
                                        Deliver deliver) {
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
    state->limits = limits;
    state->deliver = std::move(deliver);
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
    bool first = false;
    {
        std::lock_guard guard(state_->outboxLock);
        first = state_->outbox.empty();
        state_->outbox.emplace_back(connection, all ? std::string() : c.out.substr(c.sent));
    }
    if (first) state_->wake();
}

void MCPListener::State::run(const std::shared_ptr<State>& self) {
    std::vector<epoll_event> events(128);
    while (!stopping.load()) {
        const int n = ::epoll_wait(epollFD, events.data(), static_cast<int>(events.size()), timeoutMilliseconds());
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t id = events[static_cast<std::size_t>(i)].data.u64;
            const std::uint32_t what = events[static_cast<std::size_t>(i)].events;
            if (id == kListenID) {
                acceptAll(self);
            } else if (id == kWakeID) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t r = ::read(wakeFD, &count, sizeof count);
                takeOutbox();
            } else {
                const auto it = connections.find(id);
                if (it == connections.end()) continue;
                Connection& c = it->second;
                if (!c.out.empty()) {
                    write(id);
                } else if (what & (EPOLLERR | EPOLLHUP)) {
                    close(id);
                } else if (!c.waiting) {
                    readFrom(id, c, self);
                }
            }
        }
        expire();
    }
}

void MCPListener::State::acceptAll(const std::shared_ptr<State>& self) {
    while (true) {
        const int fd = ::accept4(listenFD, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN, or out of descriptors: try again on the next wake
        }
        const std::uint64_t id = nextID++;
        Connection c;
        c.fd = fd;
        c.accepted = c.lastByte = Clock::now();
        auto [it, inserted] = connections.emplace(id, std::move(c));
        if (static_cast<int>(connections.size()) > limits.connections) {
            answerNow(id, it->second,
                      MCPGate::refusal(HTTPStatus::unavailable,
                                       "Lumivane has too many open connections; try again in a moment."));
            continue;
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = id;
        ::epoll_ctl(epollFD, EPOLL_CTL_ADD, fd, &event);
        // Bytes that came with the connection are read at once rather than after another wait.
        readFrom(id, it->second, self);
    }
}

void MCPListener::State::readFrom(std::uint64_t id, Connection& c, const std::shared_ptr<State>& self) {
    bool ended = false;
    char chunk[kReadChunk];
    while (true) {
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            c.in.append(chunk, static_cast<std::size_t>(n));
            c.lastByte = Clock::now();
            if (c.wanted && c.in.size() < c.wanted) continue;
            if (c.in.size() > limits.headerBytes + limits.bodyBytes) break;  // the parser refuses it below
            if (static_cast<std::size_t>(n) < sizeof chunk) break;
        } else if (n == 0) {
            ended = true;
            break;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else {
            close(id);
            return;
        }
    }
    if (c.wanted && c.in.size() < c.wanted) {
        if (ended) close(id);
        return;
    }
    auto parse = HTTPRequest::parse(c.in, limits);
    switch (parse.kind) {
    case HTTPParse::Kind::incomplete:
        c.wanted = parse.wanted;
        if (ended) close(id);
        return;
    case HTTPParse::Kind::refused:
        answerNow(id, c, MCPGate::refusal(parse.status, parse.reason));
        return;
    case HTTPParse::Kind::request:
        break;
    }
    auto verdict = gate->judge(std::move(parse.request));
    if (verdict.refusal) {
        answerNow(id, c, *verdict.refusal);
        return;
    }
    c.waiting = true;
    c.in.clear();
    c.in.shrink_to_fit();
    // The socket is the main thread's until it has answered.
    ::epoll_ctl(epollFD, EPOLL_CTL_DEL, c.fd, nullptr);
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

void MCPListener::State::answerNow(std::uint64_t id, Connection& c, const HTTPResponse& response) {
    c.out = response.bytes();
    c.sent = 0;
    c.waiting = true;
    write(id);
}

void MCPListener::State::write(std::uint64_t id) {
    const auto it = connections.find(id);
    if (it == connections.end()) return;
    Connection& c = it->second;
    if (sendSome(c)) {
        close(id);
        return;
    }
    epoll_event event{};
    event.events = EPOLLOUT;
    event.data.u64 = id;
    if (::epoll_ctl(epollFD, EPOLL_CTL_MOD, c.fd, &event) != 0) ::epoll_ctl(epollFD, EPOLL_CTL_ADD, c.fd, &event);
}

void MCPListener::State::close(std::uint64_t id) {
    const auto it = connections.find(id);
    if (it == connections.end()) return;
    ::epoll_ctl(epollFD, EPOLL_CTL_DEL, it->second.fd, nullptr);
    finish(it->second.fd);
    connections.erase(it);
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
        it->second.out = std::move(rest);
        it->second.sent = 0;
        write(id);
    }
}

void MCPListener::State::expire() {
    const auto now = Clock::now();
    std::vector<std::uint64_t> late;
    for (const auto& [id, c] : connections)
        if (!c.waiting && (now - c.lastByte >= limits.idle || now - c.accepted >= limits.whole)) late.push_back(id);
    for (const auto id : late)
        answerNow(id, connections.at(id),
                  MCPGate::refusal(HTTPStatus::requestTimeout, "The request took too long to arrive; send it again."));
}

int MCPListener::State::timeoutMilliseconds() const {
    auto soonest = Clock::time_point::max();
    for (const auto& [id, c] : connections)
        if (!c.waiting) soonest = std::min({soonest, c.lastByte + limits.idle, c.accepted + limits.whole});
    if (soonest == Clock::time_point::max()) return -1;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(wait + 1, 0, 60000));
}

}  // namespace lumivane
