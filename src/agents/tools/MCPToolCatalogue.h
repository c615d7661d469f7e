#pragma once

#include <nlohmann/json.hpp>

namespace lumivane {

// The fixed, ordered list of the 43 tools: each entry's "name", "title", "description", "inputSchema"
// and "annotations", the texts written for the agent. "tools/list" answers with it, the Claude app's
// extension lists its names and first sentences, and the self-check counts it. It only describes:
// defaults and ranges live in the descriptions, and the handlers apply them.
//
// The entries are kept as JSON beside the tools (MCPToolCatalogue.json) and compiled in; the colours of
// "set_marker" come from the marker tints, so a tint added there is listed here too.
//
// Thread contract: any thread; every call builds the list afresh.
struct MCPToolCatalogue {
    // Entries 1 to 28 ("get_project" to "save_project") and then those of toolListMore.
    static nlohmann::json toolList();
    // Entries 29 to 43 ("export" to "set_solid_color").
    static nlohmann::json toolListMore();
};

}  // namespace lumivane
