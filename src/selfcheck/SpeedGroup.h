#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The SPEED GROUP: a speed change on two clips of a track, checked by the spans it leaves. The base
// project has, on V1, video clips A 0-2 and B 2-4 (source 0 and 2) and a solid C 4-5; A and B are set to
// speed 2 on one copy and 0.5 on another, with the later clips not following the changed ends:
//
//   speed 2:    [A][B]    [C]      expected 0-1, 1-2, 4-5   (C stays where it is)
//   speed 0.5:  [ A  ][ B  ][C]    expected 0-4, 4-8, 8-9   (C pushed behind B)
struct SpeedGroupResult {
    std::vector<std::array<double, 2>> fast;  // the spans at speed 2, in clip order
    std::vector<std::array<double, 2>> slow;  // at speed 0.5

    // Both exactly as expected, with no tolerance.
    bool passed() const;
    // "SPEED GROUP OK fast=[[0.0, 1.0], [1.0, 2.0], [4.0, 5.0]] slow=[[0.0, 4.0], [4.0, 8.0], [8.0, 9.0]]"
    std::string line() const;
};

// The check on a base project with these assets and the video's id. Any thread.
SpeedGroupResult checkSpeedChange(const SharedList<MediaAsset>& assets, const std::optional<Uuid>& video);

// Runs the group on the run's assets, writes its line and records its result. Main thread.
void runSpeedGroup(SelfTestRun& run);

}  // namespace lumivane
