/*
 * Compares every candidate with every target and keeps the closest pair within reach, as the
 * offset that brings the candidate onto the target.
 */
#include "timeline/TimelineSnap.h"

#include <cmath>

namespace lumivane {

std::optional<TimelineSnap> TimelineSnap::find(const std::vector<double>& candidates,
                                               const std::vector<double>& targets, double threshold, double pps) {
    const double tolerance = threshold / pps;
    std::optional<TimelineSnap> best;
    for (double c : candidates)
        for (double t : targets) {
            const double d = t - c;
            // Strictly less, so the first pair found wins a tie.
            if (std::abs(d) <= tolerance && (!best || std::abs(d) < std::abs(best->offset))) best = TimelineSnap{d, t};
        }
    return best;
}

}  // namespace lumivane
