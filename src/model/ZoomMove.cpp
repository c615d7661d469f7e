/*
 * Lays out a zoom as four ordered points on the clip's time line and turns a clip second into a
 * zoom strength. The mode picks which ramps count: zoomIn reads the first pair of points, zoomOut
 * the second, and inOut switches from one to the other at p3.
 */
#include "model/ZoomMove.h"

#include <algorithm>

#include "model/Easing.h"

namespace lumivane {

ZoomMove::Mode ZoomMove::defaultMode(const std::optional<std::string>& stored) {
    if (!stored) return Mode::zoomIn;
    return enumFromRaw<Mode>(*stored).value_or(Mode::zoomIn);
}

ZoomMove ZoomMove::make(Mode mode, double d) {
    // A quarter of the clip, held to 0.5 to 2 seconds, then capped at half the clip so two ramps
    // never overlap: d = 4 gives c = 1 and inOut points 0, 1, 3, 4; d = 0.6 gives c = 0.3.
    double r = 0.25 * d <= 0.5 ? 0.5 : std::min(2.0, 0.25 * d);
    double c = std::min(0.5 * d, r);  // the ramp length
    switch (mode) {
        case Mode::zoomIn: return ZoomMove{mode, 0, c, d, d, true};
        case Mode::inOut: return ZoomMove{mode, 0, c, d - c, d, true};
        case Mode::zoomOut: return ZoomMove{mode, 0, 0, d - c, d, true};
    }
    return ZoomMove{mode, 0, c, d, d, true};
}

double ZoomMove::weight(double t) const {
    auto shape = [&](double u) { return smooth ? smoothstep(u) : u; };
    auto rising = [&] {
        // A ramp of almost no length becomes a step, which also avoids dividing by zero.
        if (p2 - p1 > 1e-6) return shape(std::clamp((t - p1) / (p2 - p1), 0.0, 1.0));
        return t >= p1 ? 1.0 : 0.0;
    };
    auto falling = [&] {
        if (p4 - p3 > 1e-6) return 1 - shape(std::clamp((t - p3) / (p4 - p3), 0.0, 1.0));
        return t >= p3 ? 0.0 : 1.0;
    };
    switch (mode) {
        case Mode::zoomIn: return rising();
        case Mode::inOut: return t < p3 ? rising() : falling();
        case Mode::zoomOut: return falling();
    }
    return rising();
}

void ZoomMove::clamp(double d) {
    for (double* p : {&p1, &p2, &p3, &p4}) {
        if (*p < 0) *p = 0;
        if (*p > d) *p = d;
    }
    // Runs left to right, since each point is compared with its already corrected neighbour.
    p2 = std::max(p1, p2);
    p3 = std::max(p2, p3);
    p4 = std::max(p3, p4);
}

double ZoomMove::fullZoomTime(double d) const {
    // Stays a millisecond before p3, because a zoom-out without a ramp is already at 0 there.
    double k = mode == Mode::zoomOut ? std::max(p3 - 0.001, 0.0) : std::max(p2, 0.0);
    return std::min(std::max(d - 0.001, 0.0), k);
}

}  // namespace lumivane
