#pragma once

#include <string>
#include <string_view>

#include "agents/MCPToolRegistry.h"
#include "agents/tools/MCPToolSeams.h"

namespace lumivane {

// The program's tools: every entry of the catalogue, in its order, with its handler. A catalogue entry
// without a handler answers "<tool> isn't available in this build yet."; so does "auto_edit" when the
// program gives it no assistant run.
//
// Thread contract: main thread.
struct MCPTools {
    // Adds the 43 tools to the table (before the bridge or the server lists them). The seams are read at
    // call time; none: MCPToolSeams::shared().
    static void registerAll(MCPToolRegistry& registry, const MCPToolSeams* seams = nullptr);
    // Whether the tool has no handler and answers only with the "not in this build yet" sentence.
    static bool isPending(std::string_view tool);
};

}  // namespace lumivane
