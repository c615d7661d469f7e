#pragma once

#include <string>

#include "model/Enums.h"

namespace lumivane {

// The time ruler's tick spacing and labels. Major ticks are at least 86 points apart: the first of these
// (interval, minor divisions) rows that reaches 86 points at the zoom is used, frame-based intervals from
// half a second up to a second never, and 36000 s with 5 divisions when none reaches:
//
//   1/fps 1 · 2/fps 2 · 5/fps 5 · 10/fps 5 · 1 4 · 2 4 · 5 5 · 10 5 · 15 3 · 30 6 · 60 6 · 120 4 · 300 5 ·
//   600 5 · 900 3 · 1800 6 · 3600 6 · 7200 4 · 18000 5 · 36000 5
struct RulerTicks {
    static constexpr double minimumSpacing = 86;

    double interval = 1;  // seconds between major ticks
    int divisions = 1;    // minor divisions of an interval (1: no minor ticks)

    friend bool operator==(const RulerTicks&, const RulerTicks&) = default;

    static RulerTicks at(double pps, double fps);

    // The label of the major tick at time t: whole seconds ("m:ss", "h:mm:ss") for intervals of a second or
    // more; below, hundredths in the simple style, or whole seconds and ":ff" (the frame within the second)
    // in the timecode style.
    std::string label(double t, double fps, TimeStyle style) const;
};

}  // namespace lumivane
