// The JSON of the agent apps' files that setting up an agent reads: Claude's configurations and its
// extensions' manifests.
#include "FuzzTargets.h"
#include "agents/AgentConnect.h"

namespace lumivane::fuzz {

// Claude's configuration and an extension's manifest: any bytes, only a crash or a hang is wrong here.
void agentConfigJson(std::string_view bytes) {
    (void)AgentConnect::manifestNamesLumivane(bytes);
    (void)AgentConnect::configListsLumivane(bytes);
}

}  // namespace lumivane::fuzz
