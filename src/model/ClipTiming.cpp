// A clip's time mapping between timeline seconds and the source seconds of its media.
#include <algorithm>
#include <limits>

#include "model/Clip.h"

namespace lumivane {

// A ramp counts only while the clip is retimable; otherwise the mappings below use the constant
// speed.
bool Clip::hasRamp() const { return ramp.has_value() && isRetimable(); }

double Clip::sourceTime(double t) const {
    if (hasRamp()) return ramp->sourceAdvance(sourceStart, t - start, speed);
    return (t - start) * speed + sourceStart;
}

double Clip::timelineSpan(double a, double b) const {
    if (hasRamp()) return ramp->timelineSpan(a, b, speed);
    return (b - a) / speed;
}

double Clip::sourceSpan() const {
    // The end position comes from sourceTime, so the span agrees with the ramp's own mapping.
    if (hasRamp()) return sourceTime(start + duration) - sourceStart;
    return duration * speed;
}

double Clip::speedAt(double s) const { return hasRamp() ? ramp->speed(s, speed) : speed; }

std::pair<double, double> Clip::speedRange() const {
    if (!hasRamp()) return {speed, speed};
    return {std::min({speed, ramp->startSpeed, ramp->endSpeed}), std::max({speed, ramp->startSpeed, ramp->endSpeed})};
}

// Timeline seconds the head could grow back to source second first: with sourceStart 5, first 1
// and speed 2, (5 - 1) / 2 = 2.
double Clip::headMargin(double first) const {
    if (!isRetimable()) return std::numeric_limits<double>::infinity();
    const double margin = ramp ? ramp->timelineSpan(first, sourceStart, speed) : (sourceStart - first) / speed;
    // A first at or past sourceStart, or a NaN margin, gives 0.
    return margin > 0 ? margin : 0;
}

}  // namespace lumivane
