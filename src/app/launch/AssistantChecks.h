#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "assistant/session/MagicAgent.h"
#include "editor/launch/LaunchHooks.h"
#include "model/MagicAgentKinds.h"

namespace lumivane {

class EditorModel;
class LaunchArguments;

// What the assistant's checks of the switch chain act on; each empty member is the program's own.
struct AssistantChecks {
    // The session whose tab, popover (asking), prompt and note the checks set. None: MagicAgent::shared().
    MagicAgent* session = nullptr;
    // Runs a request on this computer, as the Local tab's send does after its trimming and history (the
    // checks' requests get neither). Empty: startLocalRequest.
    std::function<void(const QString& request, EditorModel& editor)> localRequest;
    // Starts an outside agent's run. Empty: the session's start.
    std::function<void(const QString& request, MagicAgentKind kind, EditorModel& editor)> startAgent;
};

// The assistant's checks of the switch chain, places 21 to 25, filled into the hooks:
//   21 "--magic"                 after 2 s, an empty request on this computer
//   22 "--magic-ask"             after 1.5 s, the tab of "--magic-tab" (when it names one) is selected and
//                                stored, and the popover opens; with "--magic-reopen" it closes 2.5 s later
//                                and, 1 s after that, "MAGIC REOPEN kept \"<prompt>\"" is written and the
//                                popover opens again
//   23 "--magic-note"            after 1.5 s, the session shows the fixed note (assistantCheckNote)
//   24 "--magic-local" text      after 2 s, the text as a request on this computer
//   25 "--magic-ai" agent [text] only for the agent "claude" or "chatgpt" (exactly): after 2 s, that
//                                agent's run on the text (magicAIRequest)
// The runs they start go on by themselves after the chain has moved on.
//
// Thread contract: main thread only.
void plugInAssistantChecks(LaunchHooks& hooks, AssistantChecks checks = {});

// The note of "--magic-note": ChatGPT's, changed, with a fresh id.
MagicAgentNote assistantCheckNote();

// The outside agent run "--magic-ai" asks for: the kind named right after the switch and the request,
// the element after the name unless it is missing or begins with "--" (then empty). None without the
// switch or with another name than "claude" or "chatgpt".
struct AgentCheckRequest {
    MagicAgentKind kind;
    std::string request;
};
std::optional<AgentCheckRequest> magicAIRequest(const LaunchArguments& arguments);

}  // namespace lumivane
