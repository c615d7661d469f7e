// An agent's standard output through the session's line reader, as it arrives from the pipe.
//
// Targets: BM_AgentStream/events (5 MB of Claude stream-json in 4 KiB chunks) under 100 ms;
// BM_AgentStream/longLine (one 8 MiB line without a line feed, in 4 KiB chunks) under 20 ms: a piece
// is searched once, never the whole line again.

#include <benchmark/benchmark.h>

#include <string>

#include "agents/AgentConnect.h"
#include "agents/MCPServer.h"
#include "assistant/session/MagicAgent.h"
#include "platform/prefs/Preferences.h"
#include "support/BenchFolder.h"

namespace lumivane {
namespace {

constexpr qsizetype kChunk = 4096;

// A session on preferences and agent set-up of its own, its tool server never started.
struct BenchSession {
    benchsupport::BenchFolder folder{"agent-stream"};
    Preferences preferences{folder.path() / "preferences.json"};
    MCPServer server{[this] {
        MCPServer::Options options;
        options.preferences = &preferences;
        options.arguments = std::vector<std::string>{"lumivane"};
        options.writesPortFile = false;
        return options;
    }()};
    AgentConnect connect{[this] {
        AgentConnect::Options options;
        options.preferences = &preferences;
        AgentPaths paths;
        paths.home = folder.path();
        paths.agentFolder = folder.path() / "agents";
        options.paths = paths;
        options.arguments = std::vector<std::string>{"lumivane", "--selftest"};
        return options;
    }()};
    MagicAgent session{[this] {
        MagicAgentOptions options;
        options.preferences = &preferences;
        options.connect = &connect;
        options.server = &server;
        options.arguments = std::vector<std::string>{"lumivane"};
        return options;
    }()};
};

void feed(MagicAgent& session, const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size(); at += kChunk) session.takeOutput(bytes.mid(at, kChunk), MagicAgentKind::claude);
}

void BM_AgentStream_events(benchmark::State& state) {
    BenchSession s;
    s.session.setAgent(MagicAgentKind::claude);
    QByteArray stream;
    for (int i = 0; stream.size() < 5'000'000; ++i) {
        stream += R"({"type":"assistant","message":{"id":"msg_)" + QByteArray::number(i) +
                  R"(","content":[{"type":"text","text":"Moving the beach shot to the start and trimming its tail so the music lands on the cut."},{"type":"tool_use","id":"toolu_1","name":"mcp__lumivane__move_clip","input":{"clip_id":"0A1B2C3D-0000-4000-8000-000000000001","start":12.5}}]}})"
                  "\n";
        stream += R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"toolu_1","content":"Moved."}]}})" "\n";
    }
    for (auto _ : state) {
        s.session.resetStream();
        feed(s.session, stream);
        benchmark::DoNotOptimize(s.session.lastMessage());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * stream.size());
}
BENCHMARK(BM_AgentStream_events)->Name("BM_AgentStream/events")->Unit(benchmark::kMillisecond);

void BM_AgentStream_longLine(benchmark::State& state) {
    BenchSession s;
    const QByteArray line(8 * 1024 * 1024, 'x');
    for (auto _ : state) {
        s.session.resetStream();
        feed(s.session, line);
        benchmark::DoNotOptimize(s.session.pendingBytes());
    }
}
BENCHMARK(BM_AgentStream_longLine)->Name("BM_AgentStream/longLine")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
