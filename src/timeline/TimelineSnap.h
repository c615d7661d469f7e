#pragma once

#include <optional>
#include <vector>

namespace lumivane {

// Snapping of times set with the mouse onto nearby significant times.
//
// Thresholds are screen points, turned into seconds by dividing by the zoom: moves, trims and drops reach
// 8 points, the blade, scrubbing, markers and range edges 6.
struct TimelineSnap {
    static constexpr double dragThreshold = 8;
    static constexpr double pointerThreshold = 6;

    double offset = 0;  // add to every candidate
    double line = 0;    // the target reached, where the snap line is drawn

    friend bool operator==(const TimelineSnap&, const TimelineSnap&) = default;

    // The smallest shift that brings some candidate onto some target within threshold ÷ pps seconds,
    // with that target; none when no pair is close enough. A plain double loop: for each candidate in
    // order, each target in order, a pair is taken only when strictly nearer than the best so far, so a
    // tie keeps the earliest pair. Whether snapping is on at all is the caller's business.
    static std::optional<TimelineSnap> find(const std::vector<double>& candidates, const std::vector<double>& targets,
                                            double threshold, double pps);
};

}  // namespace lumivane
