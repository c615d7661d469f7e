#pragma once

#include <optional>

#include "assistant/EditDecision.h"
#include "model/MagicPlan.h"
#include "model/Project.h"

namespace lumivane {

// Turns the automatic first cut into a plan the show can build up on screen: every shot dropped with
// handles in a shuffled order on the second video (and audio) track, its head and tail cut away, moved
// down to its final place; then the title, and last the sound levels, fades, dissolves, looks and
// exposure of each shot. Applying every task at progress 1 in list order to the base gives the cut.
//
// The random draws come from `seededRandom`, seeded by the number of shots and of library items, and
// are taken in a fixed order (every shot's handles, then the shuffle, then one draw per place), so two
// decisions of the same size over libraries of the same size lay out alike. Only the clip and link ids
// are fresh each time. Pure apart from those ids; any thread.
struct Choreographer {
    // Where one shot ends up, indexed like the decision's shots.
    struct Cut {
        Uuid video;                 // its picture clip on the first video track
        std::optional<Uuid> audio;  // its linked sound clip on the first audio track, if any
        int moved = 0;              // index of the task that moves it into place
        double roughFrom = 0;       // where its content began in the rough layout
    };

    // The plan over a base made from `project` (no clips, no in/out points, at least two video tracks
    // and two audio tracks, three with music, none locked); none when the decision has no shots.
    static std::optional<MagicPlan> plan(const Project& project, const EditDecision& decision);
};

}  // namespace lumivane
