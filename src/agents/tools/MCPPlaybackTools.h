#pragma once

#include "agents/tools/MCPToolFrame.h"
#include "agents/tools/MCPToolSeams.h"

namespace lumivane {

// The tools that act on the editor as a whole: "playback" (play, pause, seek), "history" (undo, redo),
// "auto_edit" (the on-device assistant's whole cut) and "save_project". None goes through the perform
// step: they call the editor, or on a draft the draft, directly. On a draft "playback" only moves the
// draft's own playhead and "history" takes back and restores the draft's steps; "auto_edit" and
// "save_project" refuse there.
//
// Thread contract: main thread.
struct MCPPlaybackTools {
    static MCPContent playback(MCPToolContext& context);
    static MCPContent history(MCPToolContext& context);
    static MCPContent saveProject(MCPToolContext& context);
    // Waits while the assistant is busy, starts its run, waits (with no time limit) until it has ended
    // and answers with the live project's JSON.
    static Task<MCPToolOutcome> autoEdit(MCPToolContext context, const MCPToolSeams* seams);
};

}  // namespace lumivane
