#include "assistant/AutoPlanner.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lumivane {

double AutoPlanner::quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto last = values.size() - 1;
    return values[std::min(last, static_cast<std::size_t>(q * static_cast<double>(last)))];
}

AutoPlanner::Scorer AutoPlanner::sampleScorer(const std::vector<ClipAnalysis::Sample>& samples) {
    std::vector<double> sharp, color, motion;
    for (const auto& s : samples) {
        sharp.push_back(std::log1p(s.sharpness));
        color.push_back(s.color);
        motion.push_back(s.motion);
    }
    Scorer scorer;
    scorer.sharpLow = quantile(sharp, 0.1);
    scorer.sharpHigh = std::max(quantile(sharp, 0.9), scorer.sharpLow + 0.000001);
    scorer.colorHigh = std::max(quantile(color, 0.9), 0.05);
    scorer.motionHigh = std::max(quantile(motion, 0.9), 0.02);
    return scorer;
}

double AutoPlanner::Scorer::score(const ClipAnalysis::Sample& s) const {
    double total = 0;
    const double focus = (std::log1p(s.sharpness) - sharpLow) / (sharpHigh - sharpLow);
    if (focus >= 0) total += 0.36 * std::min(focus, 1.0);
    const double exposure = std::abs(s.luma - 0.45) / 0.38;
    if (exposure < 1) total += 0.2 * (1 - exposure);
    const double colour = s.color / colorHigh;
    total += colour < 1 ? 0.14 * colour : 0.14;
    if (s.faces > 0) total += 0.16;
    total += s.aesthetic ? 0.26 * (1 + *s.aesthetic) * 0.5 : 0.12;
    if (s.utility == true) total -= 0.35;
    const double shake = s.motion / motionHigh;
    if (shake > 1.1) total -= std::min(0.3 * (shake - 1.1), 0.3);
    return total;
}

std::vector<AutoPlanner::Moment> AutoPlanner::bestMoments(const std::vector<ClipAnalysis::Sample>& samples,
                                                           double duration, double length, std::size_t count) {
    std::vector<Moment> taken;
    // A negative length covers no sample anywhere: nothing to scan.
    if (length < 0 || samples.empty() || count == 0) return taken;
    const double span = std::min(duration, length);
    const Scorer scorer = sampleScorer(samples);
    std::vector<double> scores;
    for (const auto& s : samples) scores.push_back(scorer.score(s));

    std::vector<Moment> windows;
    for (int step = 0;; ++step) {
        const double start = step * 0.25;
        if (start + span > duration + 0.000001) break;
        double sum = 0, least = 0;
        int covered = 0, faces = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = samples[i].time;
            if (t < start || t > start + span) continue;
            least = covered == 0 ? scores[i] : std::min(least, scores[i]);
            sum += scores[i];
            faces = std::max(faces, samples[i].faces);
            ++covered;
        }
        if (covered > 0) windows.push_back({start, start + span, 0.75 * (sum / covered) + 0.25 * least, faces});
    }
    std::stable_sort(windows.begin(), windows.end(), [](const Moment& a, const Moment& b) { return a.score > b.score; });
    for (const auto& window : windows) {
        const bool overlaps = std::any_of(taken.begin(), taken.end(), [&](const Moment& m) {
            return m.start < window.end && window.start < m.end;
        });
        if (!overlaps) taken.push_back(window);
        if (taken.size() == count) break;
    }
    return taken;
}

std::optional<AutoPlanner::Moment> AutoPlanner::bestWindow(const ClipAnalysis& analysis, double duration, double length) {
    auto best = bestMoments(analysis.samples, std::min(analysis.duration, duration), length, 1);
    if (best.empty()) return std::nullopt;
    return best.front();
}

}  // namespace lumivane
