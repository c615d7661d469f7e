#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "model/Result.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class AgentConnect;
class MCPServer;
class MCPToolRegistry;
class Preferences;

// The AGENT CONNECT group: the set-up of the outside agent apps from end to end, in a test home of its
// own, "connect-home" in the output folder (removed first, then left for inspection), so that the
// person's Codex configuration, Claude extension and launchers stay as they are. The group works on an
// AgentConnect of its own whose home is the test home and whose Agents folder is the test home's
// ".local/share/Lumivane/Agents"; the program's shared one is never pointed anywhere else.
//
//   codex     connecting Codex rewrote the fixture ".codex/config.toml": the outdated section of the
//             program's server and its sub-table went, the rest kept its order, the new section came last
//   off       disconnecting took the section out again and kept the rest
//   backup    connecting kept the file as it was in "config.toml.before-lumivane"
//   claude    the extension bundle, unpacked with unzip into "unzipped", holds a manifest (name "lumivane",
//             manifest version "0.3", a binary server, one entry per tool of the server's table), an
//             executable launcher that starts the bridge ("--mcp"), and "icon.png"
//   launcher  that launcher, fed an "initialize" line, printed an answer naming "lumivane" that the run's
//             tool server gave: the bridge answers "initialize" itself while no server answers, and that
//             answer counts as false
//
// The run's tool server listens on a free port and writes the port file of the run's home; the bridge
// that the launcher starts inherits that home (LUMIVANE_HOME) and finds the port and the run's access key
// there. So a copy of the program the person runs on the usual port, and their preferences (a Claude app
// marked as disconnected), play no part. The server keeps listening until the process ends.
//
// A step that fails (connect, disconnect, reading the configuration back, building the extension, an
// unzip that cannot start) ends the group at once with "AGENT CONNECT FAIL " and the error's sentence:
// no server is started and no launcher runs. An unzip that runs and fails only makes `claude` false.
struct AgentConnectChecks {
    bool codex = false, off = false, backup = false, claude = false, launcher = false;
};

// What the group stands on besides the run (whose services name the program the launchers start). The
// defaults are the program's; tests put their own.
struct AgentConnectSetUp {
    MCPServer* server = nullptr;              // none: the program's shared tool server
    Preferences* preferences = nullptr;       // the group's AgentConnect's; none: the program's
    MCPToolRegistry* tools = nullptr;         // the extension's tool list; none: the program's table
    std::filesystem::path unzip = "/usr/bin/unzip";
    // Runs a launcher with the "initialize" line and gives what it printed (none when it could not run
    // or printed no UTF-8); none: the kit's launcherProbe, with the event loop running meanwhile.
    std::function<std::optional<std::string>(const std::filesystem::path&)> probe;
    // The pause between the server's start and the launcher run; none: the run's own pause.
    std::function<void(std::chrono::milliseconds)> pause;
};

// The Codex configuration the group connects over: 13 lines, 154 bytes, no line feed at the end.
extern const std::string agentConnectCodexFixture;
// The pause between the server's start and the launcher run.
inline constexpr std::chrono::milliseconds agentConnectPause{300};

std::filesystem::path agentConnectHome(const std::filesystem::path& outDir);
// The unpacked bundle in the test home.
std::filesystem::path agentConnectUnzipped(const std::filesystem::path& home);

// The codex, off, backup and claude checks on `connect`, whose home must be the test home holding the
// fixture; `toolCount` is the length of the server's tool table. The error of the step that failed, for
// the FAIL line. Main thread.
Result<AgentConnectChecks> checkAgentSetUp(AgentConnect& connect, const std::filesystem::path& home,
                                           std::size_t toolCount, const std::filesystem::path& unzip);
// Whether the launcher's output names the server ("lumivane" in quotes) and the server took a new client
// while it ran (its answer was the server's, not the bridge's own).
bool launcherReachedServer(const std::optional<std::string>& output, bool serverTookClient);

bool agentConnectPasses(const AgentConnectChecks& checks);
// "AGENT CONNECT OK|FAIL codex=… off=… backup=… claude=… launcher=…"
std::string agentConnectLine(const AgentConnectChecks& checks);

// The whole group: the test home and its fixture, the checks, the server's start, the pause, the launcher
// run (awaited with the event loop running, so that the server answers the bridged request), the line
// and the result; the program's group, and the same on a set-up of the caller's. Main thread.
void runAgentConnectGroup(SelfTestRun& run);
void runAgentConnectGroupOn(SelfTestRun& run, const AgentConnectSetUp& setUp);

}  // namespace lumivane
