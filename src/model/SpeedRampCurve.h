#pragma once

#include <array>
#include <optional>

#include "model/SpeedRamp.h"

namespace lumivane {

// A speed ramp bound to its base speed: the evaluator behind SpeedRamp's operations and SourceClock.
// It works out the logarithms of the three speeds once; every result equals the one worked out from
// scratch, bit for bit.
class SpeedRampCurve {
public:
    SpeedRampCurve(const SpeedRamp& ramp, double base);

    double speed(double s) const;
    double timelineSpan(double a, double b) const;
    double sourceAdvance(double a, double d) const;

    // The breakpoints met when playing from a source second in one direction, in the order they are
    // met, each with the timeline seconds from the one before (from the starting second for the first).
    struct Legs {
        std::array<double, 4> to{};
        std::array<double, 4> span{};
        int count = 0;
    };
    Legs legs(double a, bool forward) const;
    // sourceAdvance from a with the legs of a worked out beforehand (forward ones for d > 0).
    double sourceAdvance(double a, double d, const Legs& known) const;

private:
    double segment(double k, double m) const;
    Legs breakpoints(double a, bool forward) const;
    double advance(double a, double d, const Legs& legs, bool spansKnown) const;
    double bisect(double l, double m, double remaining) const;
    std::optional<double> lastShortStep(double l, double m, double remaining) const;
    bool isConstantBetween(double l, double m) const;

    SpeedRamp ramp_;
    double base_;
    double logStart_;
    double logBase_;
    double logEnd_;
};

}  // namespace lumivane
