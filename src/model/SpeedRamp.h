#pragma once

namespace lumivane {

// A speed change along a clip's source. All four breakpoints are absolute source seconds; between
// inTo and outFrom the clip plays at its own speed.
struct SpeedRamp {
    double inFrom = 0;      // ease-in starts; before it the clip plays at startSpeed
    double inTo = 0;        // ease-in ends, base speed begins
    double outFrom = 0;     // ease-out starts
    double outTo = 0;       // ease-out ends; after it the clip plays at endSpeed
    double startSpeed = 1;
    double endSpeed = 1;

    friend bool operator==(const SpeedRamp&, const SpeedRamp&) = default;
};

}  // namespace lumivane
