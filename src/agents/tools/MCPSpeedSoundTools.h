#pragma once

#include "agents/tools/MCPToolFrame.h"

namespace lumivane {

// The tools that change how one clip plays: "set_speed" (one constant speed), "set_speed_ramp" (a speed
// that eases into another for part of the file, or taking the ramp away), "set_audio" (level and fades)
// and "set_transition" (the transition in from the clip before it). Speed changes act on the clip's
// link group less the clips on locked tracks, keep the part of the file each clip plays, and move the
// clips that butt up against it; sound and transition changes act on the named clip alone.
//
//   set_speed 2    V1 [a.......][b...]   ->   V1 [a...][b...]
//
// Thread contract: main thread.
struct MCPSpeedSoundTools {
    static MCPToolPlan setSpeed(MCPToolContext& context);
    static MCPToolPlan setSpeedRamp(MCPToolContext& context);
    static MCPToolPlan setAudio(MCPToolContext& context);
    static MCPToolPlan setTransition(MCPToolContext& context);
};

}  // namespace lumivane
