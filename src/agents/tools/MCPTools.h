#pragma once

#include <string>
#include <string_view>

#include "agents/MCPToolRegistry.h"
#include "agents/tools/MCPToolSeams.h"

namespace lumivane {

// The program's tools: every entry of the catalogue, in its order, with its handler. Tools whose work
// is not in this build yet (those that need transcripts, scene tags, analyses, notes, frame rendering,
// the music download, and the assistant's automatic edit without its run) answer
// "<tool> isn't available in this build yet." until they are.
//
// Thread contract: main thread.
struct MCPTools {
    // Adds the 43 tools to the table (before the bridge or the server lists them). The seams are read at
    // call time; none: MCPToolSeams::shared().
    static void registerAll(MCPToolRegistry& registry, const MCPToolSeams* seams = nullptr);
    // Whether the tool answers only with the "not in this build yet" sentence.
    static bool isPending(std::string_view tool);
};

}  // namespace lumivane
