#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "agents/MCPToolRegistry.h"
#include "model/Clip.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class AgentConnect;
class EditorModel;
class MCPDraft;

// Calling the tool server's tools in process (no HTTP, no client) on the live editor or in a draft, reading
// their answers, and the probe of the launcher written for outside agent apps. Nothing here prints or throws.

// What a tool call gave: the parsed JSON of its answer, or the error text. On success the error is none;
// a failure has no result. An answer that is not a JSON object or array (plain text, "42") has neither.
struct ToolOutcome {
    std::optional<nlohmann::json> result;
    std::optional<std::string> error;
};

// The outcome of a call's answer: the "text" of its first content item (the empty text when it has none)
// parsed as a JSON object or array, or the error's message.
ToolOutcome toolOutcome(const MCPToolOutcome& answer);

// How long one tool call may take: as long as the longest of them, an export.
inline const std::chrono::milliseconds toolCallLimit = SelfTestLimits{}.exportLimit;

// The call through MCPServer::shared().call with no client, on the live editor or in the draft, waited for
// with the event loop running. A call not done within the limit is a failure with an error text (its late
// answer is dropped). Main thread.
// The call's answer as the server gives it (content items or an error); none when it has not come within
// the limit. Main thread.
std::optional<MCPToolOutcome> awaitToolAnswer(const std::string& name, const nlohmann::json& arguments,
                                              EditorModel& model, std::shared_ptr<MCPDraft> draft,
                                              std::chrono::milliseconds limit = toolCallLimit);
ToolOutcome runToolLive(const std::string& name, const nlohmann::json& arguments, EditorModel& model,
                        std::chrono::milliseconds limit = toolCallLimit);
ToolOutcome runToolCall(const std::string& name, const nlohmann::json& arguments, std::shared_ptr<MCPDraft> draft,
                        EditorModel& model, std::chrono::milliseconds limit = toolCallLimit);
ToolOutcome runToolInDraft(const std::string& name, const nlohmann::json& arguments, EditorModel& model,
                           std::shared_ptr<MCPDraft> draft, std::chrono::milliseconds limit = toolCallLimit);

// The id of the first item a tool added, by the first rule that applies: the first element of an "added"
// list of objects; an "added" object; the answer object itself (without such an "added"); the first element
// of an answer that is a list of objects. Its "id" when that is a text; none otherwise.
std::optional<std::string> addedItemID(const std::optional<nlohmann::json>& result);
// The "id" text of the first element of the answer's "added" list of objects; none in every other case.
std::optional<std::string> firstAddedID(const std::optional<nlohmann::json>& result);

// Closes a draft a group opened: its token finds no draft any more.
void removeDraftToken(MCPDraft& draft);
// Points the agent-app set-up at a test home folder (where it finds and writes the apps' configuration)
// and has it open the Claude app's bundle.
void useTestHome(AgentConnect& connect, const std::filesystem::path& home);

// After set_title_style: the title reads "Hello" at size 80, red 1 and green 0, x 0.3, not bold (blue,
// alpha and y are not looked at).
bool hasHelloTitleStyle(const Clip& clip);
// After set_solid_color: a solid whose colour reads "#445566".
bool isSolidOf445566(const Clip& clip);

// The launcher's answer to an MCP "initialize": runs "/bin/sh <script>" with its input and output on
// pipes (its errors go to ours) on a worker thread, writes the 123-byte request line and closes the input,
// reads the output to its end and waits for the child. A child still running at the limit (counted on
// `now`) is killed with the processes it started, and what it wrote so far is the answer. None when the
// shell can't be started or the output is not UTF-8. The caller's event loop runs meanwhile, so that the
// bridge the launcher starts can reach this process's tool server. Main thread.
using ProbeClock = std::function<std::chrono::steady_clock::time_point()>;
inline constexpr std::chrono::milliseconds launcherProbeLimit{30'000};
std::optional<std::string> launcherProbe(
    const std::filesystem::path& script, std::chrono::milliseconds limit = launcherProbeLimit,
    ProbeClock now = [] { return std::chrono::steady_clock::now(); });
// The request line the probe writes, line feed included.
extern const std::string launcherProbeRequest;

}  // namespace lumivane
