#pragma once

#include "agents/tools/MCPToolFrame.h"
#include "model/Project.h"

namespace lumivane {

// The tools that move and cut clips: "move_clip", "trim_clip", "split_clip", "detach_audio",
// "freeze_frame" and "reverse_clip". Timing changes act on the clip's link group less the clips on
// locked tracks; every call is one step of edits, and a refused call changes nothing.
//
//   move    V1 [a....]        ->  V1        [a....]      linked clips keep their offsets; what the
//           A1 [a'...]            A1        [a'...]      moved clips land on is overwritten
//   split   V1 [a...|...]     ->  V1 [a...][b..]         the right pieces get new ids and a new link
//   freeze  V1 [a...|...]     ->  V1 [a...][held][...]   what follows on the group's tracks moves along
//
// Thread contract: main thread.
struct MCPCuttingTools {
    static MCPToolPlan moveClip(MCPToolContext& context);
    static MCPToolPlan trimClip(MCPToolContext& context);
    static MCPToolPlan splitClip(MCPToolContext& context);
    static MCPToolPlan detachAudio(MCPToolContext& context);
    static MCPToolPlan freezeFrame(MCPToolContext& context);
    static MCPToolPlan reverseClip(MCPToolContext& context);

    // Inserts a frame of `clip` held for `hold` seconds at `time`, showing file second `fileTime`, under
    // the id `id` (the held clip has no sound and no link; it keeps the clip's grade and transform).
    static void freezeFrame(Project& project, const Clip& clip, const Uuid& id, double time, double hold,
                            double fileTime);
};

}  // namespace lumivane
