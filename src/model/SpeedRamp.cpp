#include "model/SpeedRamp.h"

#include <algorithm>
#include <cmath>

#include "model/Easing.h"
#include "model/SpeedRampCurve.h"

namespace lumivane {

namespace {

// Which stretch of the curve a source second falls in. The ease-in is tried first, so where the two
// eases overlap the ease-in decides.
enum class Stretch { beforeIn, easeIn, base, easeOut, afterOut };

Stretch stretchAt(const SpeedRamp& r, double s) {
    if (s < r.inTo) return s <= r.inFrom ? Stretch::beforeIn : Stretch::easeIn;
    if (s > r.outFrom) return s >= r.outTo ? Stretch::afterOut : Stretch::easeOut;
    return Stretch::base;
}

// Smoothstep from speed p to speed q in log-speed, given their logarithms.
double eased(double logP, double logQ, double u) {
    return std::exp(logP + (logQ - logP) * smoothstep(u));
}

constexpr int simpsonIntervals = 24;
constexpr int bisections = 40;
constexpr double steps = 1099511627776.0;  // 2^40: the grid the halvings end on

}  // namespace

SpeedRampCurve::SpeedRampCurve(const SpeedRamp& ramp, double base)
    : ramp_(ramp),
      base_(base),
      logStart_(std::log(ramp.startSpeed)),
      logBase_(std::log(base)),
      logEnd_(std::log(ramp.endSpeed)) {}

double SpeedRampCurve::speed(double s) const {
    const SpeedRamp& r = ramp_;
    switch (stretchAt(r, s)) {
        case Stretch::beforeIn: return r.startSpeed;
        case Stretch::easeIn: return eased(logStart_, logBase_, (s - r.inFrom) / (r.inTo - r.inFrom));
        case Stretch::base: return base_;
        case Stretch::easeOut: return eased(logBase_, logEnd_, (s - r.outFrom) / (r.outTo - r.outFrom));
        case Stretch::afterOut: return r.endSpeed;
    }
    return base_;
}

// The integral of 1/speed over k...m: exact where the speed holds still, else Simpson's rule.
double SpeedRampCurve::segment(double k, double m) const {
    double vk = speed(k);
    double vm = speed(m);
    double vc = speed((k + m) * 0.5);
    if (std::abs(vk - vm) < 1e-12 && std::abs(vk - vc) < 1e-12) return (m - k) / vk;
    double h = (m - k) / simpsonIntervals;
    double sum = 1 / vk + 1 / vm;
    for (int i = 1; i < simpsonIntervals; ++i) sum += (i % 2 == 1 ? 4 : 2) / speed(k + i * h);
    return h * sum / 3;
}

double SpeedRampCurve::timelineSpan(double a, double b) const {
    if (a > b) return -timelineSpan(b, a);
    // Walked in stored order, not sorted: entries behind the position are skipped.
    const double stops[] = {ramp_.inFrom, ramp_.inTo, ramp_.outFrom, ramp_.outTo, b};
    double k = a;
    double sum = 0;
    for (double l : stops) {
        if (l <= k) continue;
        double m = std::min(b, l);
        if (m > k) sum += segment(k, m);
        k = m;
        if (k >= b) break;
    }
    return sum;
}

SpeedRampCurve::Legs SpeedRampCurve::breakpoints(double a, bool forward) const {
    Legs legs;
    for (double p : {ramp_.inFrom, ramp_.inTo, ramp_.outFrom, ramp_.outTo})
        if (forward ? p > a : p < a) legs.to[static_cast<std::size_t>(legs.count++)] = p;
    auto end = legs.to.begin() + legs.count;
    if (forward) std::sort(legs.to.begin(), end);
    else std::sort(legs.to.begin(), end, [](double x, double y) { return x > y; });
    return legs;
}

SpeedRampCurve::Legs SpeedRampCurve::legs(double a, bool forward) const {
    Legs legs = breakpoints(a, forward);
    double l = a;
    for (std::size_t i = 0; i < static_cast<std::size_t>(legs.count); ++i) {
        legs.span[i] = std::abs(timelineSpan(l, legs.to[i]));
        l = legs.to[i];
    }
    return legs;
}

// True when every speed the halvings over l...m can ask for is one and the same value: then each span
// they measure takes the exact branch of the segment integral, (x - l) / v.
// No breakpoint lies strictly between l and m, so the whole open stretch is one piece of the curve.
bool SpeedRampCurve::isConstantBetween(double l, double m) const {
    double v = speed(l);
    if (speed(m) != v) return false;
    double mid = (l + m) * 0.5;
    Stretch inside = stretchAt(ramp_, mid);
    if (inside == Stretch::easeIn || inside == Stretch::easeOut) return false;
    return speed(mid) == v;
}

// Where the halvings over a constant stretch end. Every fraction they try is j / 2^40, and whether the
// span up to it falls short of `remaining` is monotone in j (each step of the sum rounds monotonically),
// so they end on the largest j that falls short: found from an estimate with a step or two.
std::optional<double> SpeedRampCurve::lastShortStep(double l, double m, double remaining) const {
    const double v = speed(l);
    const bool forward = m > l;
    auto fallsShort = [&](double j) {
        double x = l + (m - l) * (j / steps);
        return (forward ? (x - l) / v : (l - x) / v) < remaining;
    };
    double j = std::floor(remaining * v / std::abs(m - l) * steps);
    if (!(j >= 0)) j = 0;
    j = std::min(j, steps - 1);
    for (int tries = 0; tries < 8; ++tries) {
        if (j < steps - 1 && fallsShort(j + 1)) ++j;
        else if (j > 0 && !fallsShort(j)) --j;
        else return j;
    }
    return std::nullopt;
}

// The point of l...m at which the timeline span from l reaches `remaining`, in a fixed number of halvings.
double SpeedRampCurve::bisect(double l, double m, double remaining) const {
    double lo = 0;
    double hi = 1;
    std::optional<double> j = isConstantBetween(l, m) ? lastShortStep(l, m, remaining) : std::nullopt;
    if (j) {
        lo = *j / steps;
        hi = (*j + 1) / steps;
    } else {
        for (int i = 0; i < bisections; ++i) {
            double mid = (lo + hi) / 2;
            if (std::abs(timelineSpan(l, l + (m - l) * mid)) < remaining) lo = mid;
            else hi = mid;
        }
    }
    return l + (m - l) * (lo + hi) * 0.5;
}

double SpeedRampCurve::advance(double a, double d, const Legs& legs, bool spansKnown) const {
    double remaining = std::abs(d);
    double l = a;
    for (std::size_t i = 0; i < static_cast<std::size_t>(legs.count); ++i) {
        double m = legs.to[i];
        double span = spansKnown ? legs.span[i] : std::abs(timelineSpan(l, m));
        if (span >= remaining) return bisect(l, m, remaining);
        remaining -= span;
        l = m;
    }
    // Past the last breakpoint the speed holds.
    bool forward = d > 0;
    double v = speed(forward ? l + 1e-9 : l - 1e-9);
    return forward ? l + v * remaining : l - v * remaining;
}

double SpeedRampCurve::sourceAdvance(double a, double d) const {
    if (std::abs(d) < 1e-12) return a;
    return advance(a, d, breakpoints(a, d > 0), false);
}

double SpeedRampCurve::sourceAdvance(double a, double d, const Legs& known) const {
    if (std::abs(d) < 1e-12) return a;
    return advance(a, d, known, true);
}

double SpeedRamp::speed(double s, double base) const { return SpeedRampCurve(*this, base).speed(s); }

double SpeedRamp::timelineSpan(double a, double b, double base) const {
    return SpeedRampCurve(*this, base).timelineSpan(a, b);
}

double SpeedRamp::sourceAdvance(double a, double d, double base) const {
    return SpeedRampCurve(*this, base).sourceAdvance(a, d);
}

SpeedRamp SpeedRamp::mirrored(double m) const {
    return SpeedRamp{m - outTo, m - outFrom, m - inTo, m - inFrom, endSpeed, startSpeed};
}

}  // namespace lumivane
