#pragma once

#include "agents/MCPServer.h"
#include "platform/audio/HostClock.h"

namespace lumivane {

// The tool server's performer for outside agents' calls on the live editor: each call plays as a
// one-cursor show in the agent's colour, labelled with its name (the client's display name, "Agent"
// without one), starting where that agent's parked cursor stood, and the call answers once the show
// has ended (MagicShow::playForAgent), with the project as the show left it. With no canvas in a
// visible window the edits land at once. A show that goes without ending (its editor closed under it)
// answers "Lumivane isn't ready yet.".
//
// `clock` times the shows (tests move it by hand). Thread contract: main thread only.
MCPServer::Performer liveShowPerformer(HostClock clock = {});

// Whether the performer's stage is taken: a show is current. The server waits while it is.
bool liveShowStageTaken();

}  // namespace lumivane
