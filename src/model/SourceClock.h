#pragma once

#include <optional>

#include "model/Clip.h"
#include "model/SpeedRamp.h"
#include "model/SpeedRampCurve.h"

namespace lumivane {

// What the compositor needs to find the source second of any output frame of one clip's layer. Made
// once per layer; the ramp's walk from the source start is worked out then, so that each frame costs
// at most one leg of the ramp. Equal when start, source start, speed and ramp are.
class SourceClock {
public:
    // start and source start copied; a freeze frame gets speed 0 and no ramp, any other clip its speed
    // and its ramp as stored.
    explicit SourceClock(const Clip& clip);
    SourceClock(double start, double sourceStart, double speed, std::optional<SpeedRamp> ramp);

    double start() const { return start_; }
    double sourceStart() const { return sourceStart_; }
    double speed() const { return speed_; }
    const std::optional<SpeedRamp>& ramp() const { return ramp_; }

    // The source second shown at output second t.
    double sourceTime(double t) const;

    friend bool operator==(const SourceClock& a, const SourceClock& b) {
        return a.start_ == b.start_ && a.sourceStart_ == b.sourceStart_ && a.speed_ == b.speed_ && a.ramp_ == b.ramp_;
    }

private:
    double start_;
    double sourceStart_;
    double speed_;
    std::optional<SpeedRamp> ramp_;
    std::optional<SpeedRampCurve> curve_;
    SpeedRampCurve::Legs forward_;
    SpeedRampCurve::Legs backward_;
};

}  // namespace lumivane
