/*
 * Maps output seconds to source seconds, linearly without a ramp, otherwise along legs the
 * constructor measures both ways from the source start.
 */
#include "model/SourceClock.h"

#include <utility>

namespace lumivane {

SourceClock::SourceClock(const Clip& clip)
    : SourceClock(clip.start, clip.sourceStart, clip.isFreeze() ? 0 : clip.speed,
                  clip.isFreeze() ? std::nullopt : clip.ramp) {}

SourceClock::SourceClock(double start, double sourceStart, double speed, std::optional<SpeedRamp> ramp)
    : start_(start), sourceStart_(sourceStart), speed_(speed), ramp_(std::move(ramp)) {
    if (!ramp_) return;
    curve_.emplace(*ramp_, speed_);
    forward_ = curve_->legs(sourceStart_, true);
    backward_ = curve_->legs(sourceStart_, false);
}

double SourceClock::sourceTime(double t) const {
    double d = t - start_;
    // With start 10, source start 2 and speed 2, t = 13 gives 8; speed 0 holds the source start.
    if (!curve_) return d * speed_ + sourceStart_;
    // A d of zero may take either legs, since sourceAdvance then returns sourceStart_ unread.
    return curve_->sourceAdvance(sourceStart_, d, d > 0 ? forward_ : backward_);
}

}  // namespace lumivane
