// The tool server under load (a new connection per request, as wrk against "Connection: close") and undo
// in a draft with a long history.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "agents/MCPAccessKey.h"
#include "agents/MCPDraft.h"
#include "agents/MCPServer.h"
#include "agents/tools/MCPTools.h"
#include "editor/EditorModel.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"
#include "support/RunBenchmarks.h"
#include "support/SampleProject.h"
#include "agents/ToolServerBench.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path& benchFolder() {
    static const benchsupport::BenchFolder folder("lumivane-agents-bench");
    return folder.path();
}

// One client thread: `connections` sockets at once, each sending one request per connection and reading
// the answer to the server's close, until the deadline. Latencies in microseconds; answers that are not
// 2xx count in `refused`, connections closed without an answer in `failures`.
void clientThread(std::uint16_t port, const std::string& request, int connections, Clock::time_point deadline,
                  std::vector<double>* latencies, std::atomic<long>* failures, std::atomic<long>* refused) {
    struct Conn {
        int fd = -1;
        std::size_t sent = 0;
        Clock::time_point started;
        bool gotBytes = false;
        std::string head;  // the answer's first bytes, for its status
    };
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<Conn> conns(static_cast<std::size_t>(connections));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    auto open = [&](std::size_t i) {
        Conn& c = conns[i];
        c = Conn{};
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        c.started = Clock::now();
        ::connect(c.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        epoll_event event{};
        event.events = EPOLLOUT | EPOLLIN;
        event.data.u64 = i;
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, c.fd, &event);
    };
    for (std::size_t i = 0; i < conns.size(); ++i) open(i);

    std::vector<epoll_event> events(64);
    char sink[16384];
    while (Clock::now() < deadline) {
        const int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 100);
        for (int k = 0; k < n; ++k) {
            const std::size_t i = events[static_cast<std::size_t>(k)].data.u64;
            Conn& c = conns[i];
            const auto what = events[static_cast<std::size_t>(k)].events;
            if ((what & EPOLLOUT) && c.sent < request.size()) {
                const ssize_t s = ::send(c.fd, request.data() + c.sent, request.size() - c.sent, MSG_NOSIGNAL);
                if (s > 0) c.sent += static_cast<std::size_t>(s);
                if (c.sent == request.size()) {
                    epoll_event event{};
                    event.events = EPOLLIN;
                    event.data.u64 = i;
                    ::epoll_ctl(epoll, EPOLL_CTL_MOD, c.fd, &event);
                }
            }
            if (what & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                bool done = false;
                while (true) {
                    const ssize_t r = ::recv(c.fd, sink, sizeof sink, 0);
                    if (r > 0) {
                        c.gotBytes = true;
                        if (c.head.size() < 12) c.head.append(sink, std::min<std::size_t>(static_cast<std::size_t>(r), 12));
                        continue;
                    }
                    if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) done = true;
                    break;
                }
                if (done) {
                    if (!c.gotBytes)
                        failures->fetch_add(1);
                    else if (c.head.size() < 10 || c.head.compare(0, 10, "HTTP/1.1 2") != 0)
                        refused->fetch_add(1);
                    else
                        latencies->push_back(std::chrono::duration<double, std::micro>(Clock::now() - c.started).count());
                    ::close(c.fd);
                    open(i);
                }
            }
        }
    }
    for (auto& c : conns) ::close(c.fd);
    ::close(epoll);
}

double percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// A tool server over an editor with 200 clips, on a free port, and its "list_looks" call with the key.
struct LoadedServer : benchsupport::ToolServerBench {
    std::uint16_t port = 0;
    std::string request;

    LoadedServer() : ToolServerBench(benchFolder() / "toolcall.json") {
        editor->load(benchsupport::sampleProject(200, (benchFolder() / "Footage").string()), std::nullopt, false);
        server->startListener(0);
        port = server->listeningPort().value_or(0);
        const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_looks","arguments":{}}})";
        request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                  "\r\nContent-Type: application/json\r\nAuthorization: Bearer " + MCPAccessKey::read().value_or("") +
                  "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
};

// `threads` client threads of `connections` sockets each for 5 s while the main thread serves; the
// figures go to the state's counters.
void runLoad(benchmark::State& state, const LoadedServer& s, int threads, int connections) {
    const double seconds = 5;
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(threads));
    std::atomic<long> failures{0};
    std::atomic<long> refused{0};
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> clients;
    std::atomic<int> finished{0};
    QEventLoop loop;  // the main thread sleeps between requests, as in the program
    for (int t = 0; t < threads; ++t)
        clients.emplace_back([&, t] {
            clientThread(s.port, s.request, connections, deadline, &latencies[static_cast<std::size_t>(t)], &failures, &refused);
            if (++finished == threads) QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    loop.exec();
    for (auto& c : clients) c.join();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["req/s"] = static_cast<double>(all.size()) / elapsed;
    state.counters["p50_ms"] = percentile(all, 0.50) / 1000;
    state.counters["p99_ms"] = percentile(all, 0.99) / 1000;
    state.counters["failed"] = static_cast<double>(failures.load());
    state.counters["non2xx"] = static_cast<double>(refused.load());
}

// tools/call of "list_looks" on an editor with 200 clips: 2 threads x 8 connections, 5 s.
void BM_ToolCall(benchmark::State& state) {
    LoadedServer s;
    if (!s.port) {
        state.SkipWithError("the server did not start");
        return;
    }
    for (auto _ : state) runLoad(state, s, 2, 8);
}
BENCHMARK(BM_ToolCall)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same with 16 and 64 clients at once, each on its own connection: every one is served.
void BM_ToolCallClients(benchmark::State& state) {
    LoadedServer s;
    if (!s.port) {
        state.SkipWithError("the server did not start");
        return;
    }
    const int clients = static_cast<int>(state.range(0));
    for (auto _ : state) runLoad(state, s, 2, clients / 2);
}
BENCHMARK(BM_ToolCallClients)->Arg(16)->Arg(64)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// 16 clients reading while a person holds a slider (a live edit pending the whole time): reads answer
// at once, as without the gesture.
void BM_ToolCallClientsDuringGesture(benchmark::State& state) {
    LoadedServer s;
    if (!s.port) {
        state.SkipWithError("the server did not start");
        return;
    }
    s.editor->liveEdit(false, [](Project& p) { p.clips.edit(0).gainDB -= 1; });
    const int clients = static_cast<int>(state.range(0));
    for (auto _ : state) runLoad(state, s, 2, clients / 2);
    s.editor->endLiveEdit();
}
BENCHMARK(BM_ToolCallClientsDuringGesture)->Arg(16)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One client with the key beside 64 connections without it that send a byte every 10 s and connect
// again whenever the server closes them.
void BM_ToolCallBesideSlowFlood(benchmark::State& state) {
    LoadedServer s;
    if (!s.port) {
        state.SkipWithError("the server did not start");
        return;
    }
    std::atomic<bool> flooding{true};
    std::atomic<long> floodClosed{0};
    std::atomic<bool> ready{false};
    std::thread flood([&] {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(s.port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const std::string dribble = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        struct Slow {
            int fd = -1;
            std::size_t sent = 0;
            Clock::time_point next;
        };
        std::vector<Slow> slow(64);
        std::vector<pollfd> fds(slow.size());
        auto open = [&](std::size_t i) {
            slow[i].fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ::connect(slow[i].fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            slow[i].sent = 0;
            slow[i].next = Clock::now();
            fds[i] = {slow[i].fd, POLLIN, 0};
        };
        for (std::size_t i = 0; i < slow.size(); ++i) open(i);
        ready = true;
        char sink[4096];
        while (flooding) {
            const auto now = Clock::now();
            for (std::size_t i = 0; i < slow.size(); ++i) {
                if (now < slow[i].next) continue;
                ::send(slow[i].fd, dribble.data() + slow[i].sent % dribble.size(), 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                ++slow[i].sent;
                slow[i].next = now + std::chrono::seconds(10);
            }
            if (::poll(fds.data(), fds.size(), 10) <= 0) continue;
            for (std::size_t i = 0; i < slow.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                while (::recv(slow[i].fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
                }
                ::close(slow[i].fd);
                ++floodClosed;
                open(i);
            }
        }
        for (const auto& c : slow) ::close(c.fd);
    });
    while (!ready) std::this_thread::yield();
    for (auto _ : state) runLoad(state, s, 1, 1);
    flooding = false;
    flood.join();
    state.counters["flood_closed"] = static_cast<double>(floodClosed.load());
}
BENCHMARK(BM_ToolCallBesideSlowFlood)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Undo in a draft of 2,000 clips holding 200 recorded steps: the draft is rebuilt from its base.
void BM_DraftUndo(benchmark::State& state) {
    const Project base = benchsupport::sampleProject(static_cast<int>(state.range(0)), (benchFolder() / "Footage").string());
    auto draft = MCPDraft::open(base);
    for (int i = 0; i < 200; ++i) {
        const std::size_t index = static_cast<std::size_t>(i * 7) % base.clips.size();
        draft->record({MagicEdit::change("gain", [index](Project& p) { p.clips.edit(index).gainDB -= 0.5; })});
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        draft->undo();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        draft->redo();
    }
    state.counters["steps"] = static_cast<double>(draft->steps().size());
    draft->close();
}
BENCHMARK(BM_DraftUndo)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

// One tool call through MCPServer.call on an editor, timed from the call to its answer (JSON text
// included); the tools in question never wait.
struct ToolBench : benchsupport::ToolServerBench {
    ToolBench() : ToolServerBench(benchFolder() / "tools.json") {
        editor->load(benchsupport::sampleProject(2000, (benchFolder() / "Footage").string()), std::nullopt, false);
    }

    // Seconds from the call to its answer; the answer's text length goes to `bytes`.
    double time(const std::string& name, const nlohmann::json& arguments, std::shared_ptr<MCPDraft> draft,
                std::size_t& bytes) {
        const auto start = Clock::now();
        Task<MCPToolOutcome> running = server->call(name, arguments, editor.get(), std::nullopt, std::move(draft));
        std::optional<MCPToolOutcome> outcome;
        running.then([&](MCPToolOutcome o) { outcome = std::move(o); });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        bytes = outcome && *outcome ? (**outcome)[0]["text"].get_ref<const std::string&>().size() : 0;
        return seconds;
    }
};

// "get_project" of 2,000 clips: the project JSON and its text.
void BM_GetProject(benchmark::State& state) {
    ToolBench bench;
    std::size_t bytes = 0;
    for (auto _ : state) state.SetIterationTime(bench.time("get_project", nlohmann::json::object(), nullptr, bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
    if (bytes == 0) state.SkipWithError("get_project gave no answer");
}
BENCHMARK(BM_GetProject)->UseManualTime()->Unit(benchmark::kMillisecond);

// "move_clip" on a draft of 2,000 clips: the checks, the recorded step and the clip result.
void BM_DraftEdit(benchmark::State& state) {
    ToolBench bench;
    auto draft = MCPDraft::open(bench.editor->project(), bench.editor.get());
    std::size_t bytes = 0, i = 0;
    for (auto _ : state) {
        const Project& project = draft->project();
        const Clip& clip = project.clips[(i * 37) % project.clips.size()];
        const nlohmann::json arguments{{"clip_id", clip.id.string()}, {"start", clip.start + (i % 2 ? 0.5 : -0.5)}};
        ++i;
        state.SetIterationTime(bench.time("move_clip", arguments, draft, bytes));
    }
    state.counters["steps"] = static_cast<double>(draft->steps().size());
    if (bytes == 0) state.SkipWithError("move_clip gave no answer");
    draft->close();
}
BENCHMARK(BM_DraftEdit)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
    if (lumivane::benchFolder().empty()) return 1;
    ::setenv("LUMIVANE_HOME", lumivane::benchFolder().c_str(), 1);
    ::setenv("LUMIVANE_AUDIO", "silent", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Contact sheets draw their labels with fonts, which need the GUI application.
    QGuiApplication app(argc, argv);
    return lumivane::benchsupport::runBenchmarks(argc, argv);
}
#include "agents/tools/MCPProjectTools.h"
#include "agents/tools/MCPToolFrame.h"
namespace lumivane { namespace {
void BM_ScratchBuild(benchmark::State& state) {
    const Project p = benchsupport::sampleProject(2000, "/x");
    for (auto _ : state) benchmark::DoNotOptimize(MCPProjectTools::getProject(p, "n", 0));
}
BENCHMARK(BM_ScratchBuild)->Iterations(20)->Unit(benchmark::kMillisecond);
void BM_ScratchDump(benchmark::State& state) {
    const Project p = benchsupport::sampleProject(2000, "/x");
    const auto j = MCPProjectTools::getProject(p, "n", 0);
    for (auto _ : state) benchmark::DoNotOptimize(MCPToolFrame::jsonContent(j));
}
BENCHMARK(BM_ScratchDump)->Iterations(20)->Unit(benchmark::kMillisecond);
}}
