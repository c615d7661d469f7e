/*
 * Picks the ruler's tick spacing for a zoom and writes the tick labels. The rows run from the
 * finest interval to the coarsest, so the first wide enough is also the densest, and the interval
 * chosen later decides the form of the label.
 */
#include "timeline/RulerTicks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/TimeText.h"

namespace lumivane {

namespace {

struct Row {
    double interval;
    bool frames;  // interval counts frames
    int divisions;
};

constexpr Row rows[] = {{1, true, 1},    {2, true, 2},     {5, true, 5},     {10, true, 5},   {1, false, 4},
                        {2, false, 4},   {5, false, 5},    {10, false, 5},   {15, false, 3},  {30, false, 6},
                        {60, false, 6},  {120, false, 4},  {300, false, 5},  {600, false, 5}, {900, false, 3},
                        {1800, false, 6}, {3600, false, 6}, {7200, false, 4}, {18000, false, 5}, {36000, false, 5}};

}  // namespace

RulerTicks RulerTicks::at(double pps, double fps) {
    for (const Row& row : rows) {
        const double interval = row.frames ? row.interval / fps : row.interval;
        // At 30 fps and 300 pps, 5 frames span 50 points and 10 frames span 100, so 10 frames win.
        if (interval * pps >= minimumSpacing && (interval >= 1 || interval < 0.5)) return {interval, row.divisions};
    }
    return {36000, 5};
}

std::string RulerTicks::label(double t, double fps, TimeStyle style) const {
    if (interval >= 1) return formatDuration(t);
    if (style == TimeStyle::simple) return formatTimeSimple(t);
    const long long perSecond = std::max<long long>(std::llround(fps), 1);
    char frame[32];
    std::snprintf(frame, sizeof frame, ":%02lld", std::llround(fps * t) % perSecond);
    // The microsecond keeps a time of 1.9999999 from reading as second 1 beside frame 00.
    return formatDuration(std::floor(t + 0.000001)) + frame;
}

}  // namespace lumivane
