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

    // The ramp's operations take the owning clip's speed as the base speed between inTo and outFrom.
    // Speed factor at source second s.
    double speed(double s, double base) const;
    // Timeline seconds needed to play the source from a to b; negative when b < a.
    double timelineSpan(double a, double b, double base) const;
    // The source second reached after playing d timeline seconds from source second a (d < 0 plays back).
    double sourceAdvance(double a, double d, double base) const;
    // The same ramp reflected about source second m, for a reversed source.
    SpeedRamp mirrored(double m) const;

    friend bool operator==(const SpeedRamp&, const SpeedRamp&) = default;
};

}  // namespace lumivane
