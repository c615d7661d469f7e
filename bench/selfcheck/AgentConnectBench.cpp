// The AGENT CONNECT group's round trip: the Claude extension's launcher, run with "/bin/sh", starts this
// build's program as the bridge, which posts the "initialize" line to the run's tool server (listening on a
// free port, found through the port file of the bench's home) and prints the answer.
#include <benchmark/benchmark.h>

#include <memory>

#include "agents/AgentConnect.h"
#include "agents/MCPServer.h"
#include "assistant/MagicState.h"
#include "platform/prefs/Preferences.h"
#include "selfcheck/kit/ToolCalls.h"
#include "support/BenchFolder.h"

namespace lumivane {
namespace {

// One launcher run, the bridge's process start included, awaited with the event loop serving the server.
// Target: under 300 ms.
void BM_LauncherRoundTrip(benchmark::State& state) {
    benchsupport::BenchFolder folder("launcher-bench");
    Preferences preferences(folder.path() / "preferences.json");
    MagicState magic;
    MCPToolRegistry tools;
    MCPServer::Options options;
    options.preferences = &preferences;
    options.magicState = &magic;
    options.tools = &tools;
    options.arguments = std::vector<std::string>{"lumivane"};
    MCPServer server(std::move(options));
    server.startListener(0);
    AgentConnect::Options connectOptions;
    connectOptions.preferences = &preferences;
    connectOptions.tools = &tools;
    AgentConnect connect(std::move(connectOptions));
    connect.executable = LUMIVANE_PROGRAM;
    const auto launcher = connect.writeLauncher(folder.path() / "server", "claude-app");
    if (!server.running() || !launcher) {
        state.SkipWithError("no server or no launcher");
        return;
    }
    for (auto _ : state) {
        const auto before = server.clients();
        const std::optional<std::string> answer = launcherProbe(*launcher);
        bool tookClient = false;
        for (const auto& [id, client] : server.clients()) tookClient = tookClient || !before.contains(id);
        if (!answer || answer->find("\"lumivane\"") == std::string::npos || !tookClient) {
            state.SkipWithError("the server's answer did not come back");
            break;
        }
    }
}
BENCHMARK(BM_LauncherRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumivane
