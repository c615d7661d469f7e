#pragma once

#include "agents/tools/MCPToolFrame.h"

namespace lumivane {

// The tools that put clips on the timeline and take them off: "add_clip" (a library item; a video with
// sound as a linked picture and sound), "add_title", "add_solid", "set_solid_color", "duplicate_clip"
// and "delete_clips". Each checks everything against the working project first and hands one list of
// edits to the perform step; placing always overwrites what lies under the new clips.
//
// Where a new track is needed inside the step, its id is made first so that the later edits and the
// answer can name it. The one exception: a live "add_title" that finds no free video track above V1
// adds the track as its own undo step before the title's.
//
// Thread contract: main thread.
struct MCPPlacementTools {
    static MCPToolPlan addClip(MCPToolContext& context);
    static MCPToolPlan addTitle(MCPToolContext& context);
    static MCPToolPlan addSolid(MCPToolContext& context);
    static MCPToolPlan setSolidColor(MCPToolContext& context);
    static MCPToolPlan duplicateClip(MCPToolContext& context);
    static MCPToolPlan deleteClips(MCPToolContext& context);
};

}  // namespace lumivane
