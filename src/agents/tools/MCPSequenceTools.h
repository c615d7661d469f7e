#pragma once

#include "agents/tools/MCPToolFrame.h"

namespace lumivane {

// The tools for what lies outside the clips: "add_track", "set_track", "set_sequence" (frame size and
// rate), "set_marker", "delete_markers" and "set_in_out". The last four are one change step each through
// the perform step. "add_track" and "set_sequence" call the editor's own commands live (a size and a rate
// are two undo steps) and record one step on a draft.
//
// Times for markers and the in/out range are put on the working project's frame grid, negative times at
// 0; frame rates are snapped to the nearest standard rate.
//
// Thread contract: main thread.
struct MCPSequenceTools {
    static MCPContent addTrack(MCPToolContext& context);
    static MCPContent setSequence(MCPToolContext& context);
    static MCPToolPlan setMarker(MCPToolContext& context);
    static MCPToolPlan deleteMarkers(MCPToolContext& context);
    static MCPToolPlan setInOut(MCPToolContext& context);
    static MCPToolPlan setTrack(MCPToolContext& context);
};

}  // namespace lumivane
