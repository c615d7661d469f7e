#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/ClipAnalysis.h"

namespace lumivane {

// How the planners judge footage: a score per analysed sample (focus, exposure, colour, faces, a
// picture-quality score when there is one, screenshots marked down, shaky moments marked down) and the
// best non-overlapping windows of a clip by those scores. Pure functions; any thread.
struct AutoPlanner {
    // A stretch of a file worth using: seconds in the file, its score and the most faces seen in it.
    struct Moment {
        double start = 0;
        double end = 0;
        double score = 0;
        int faces = 0;

        friend bool operator==(const Moment&, const Moment&) = default;
    };

    // The reference values one analysis's samples are scored against.
    struct Scorer {
        double sharpLow = 0;
        double sharpHigh = 0;
        double colorHigh = 0;
        double motionHigh = 0;

        double score(const ClipAnalysis::Sample& sample) const;
    };

    // The value at q of the sorted values (index q × (n − 1), truncated); 0 for none.
    static double quantile(std::vector<double> values, double q);
    static Scorer sampleScorer(const std::vector<ClipAnalysis::Sample>& samples);

    // Up to `count` windows of `length` seconds (at most `duration`), stepped 0.25 s apart, best first and
    // none overlapping another: a window's score is 0.75 × the mean plus 0.25 × the least score of the
    // samples it covers (ends included); windows without samples don't count. A negative length finds
    // nothing.
    static std::vector<Moment> bestMoments(const std::vector<ClipAnalysis::Sample>& samples, double duration,
                                           double length, std::size_t count);
    // The best window of a source for a moment of `length` seconds, if it has one.
    static std::optional<Moment> bestWindow(const ClipAnalysis& analysis, double duration, double length);
};

}  // namespace lumivane
