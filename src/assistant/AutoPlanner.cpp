/*
 * Rates the samples of analysed footage and finds the stretches worth using. A scale is first
 * drawn from the spread of the samples themselves, so a score says how a sample compares with the
 * footage it was scaled against. The scores are then averaged over windows that slide in
 * quarter-second steps. One search gives a single window clear of the stretches already picked,
 * reading scores stored with the source; the other scores the samples itself and gives several
 * windows that don't overlap. Both need samples in time order and one score for each sample, at
 * the same index.
 */
#include "assistant/AutoPlanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>

namespace lumivane {

namespace {

// The half-open index range [begin, end) of the samples with from ≤ time ≤ to, found by bisection over
// samples in increasing time.
std::pair<std::size_t, std::size_t> sampleRange(const std::vector<AutoPlanner::Sample>& samples, double from, double to) {
    // Both ends count: for samples at 0, 0.5, 1 and 1.5, the range from 0.5 to 1 gives [1, 3). The
    // second search starts at the first one's result, so the end is never before the beginning.
    const auto first = std::lower_bound(samples.begin(), samples.end(), from,
                                        [](const AutoPlanner::Sample& s, double t) { return s.time < t; });
    const auto last = std::upper_bound(first, samples.end(), to,
                                       [](double t, const AutoPlanner::Sample& s) { return t < s.time; });
    return {static_cast<std::size_t>(first - samples.begin()), static_cast<std::size_t>(last - samples.begin())};
}

struct RangeScore {
    double mean = 0;
    double least = 0;
};

// The range must not be empty, as the first score is read at once and the sum is divided by the
// count. Both callers skip empty ranges first.
RangeScore rangeScore(const std::vector<double>& scores, std::size_t begin, std::size_t end) {
    double sum = 0, least = scores[begin];
    for (std::size_t i = begin; i < end; ++i) {
        sum += scores[i];
        least = std::min(least, scores[i]);
    }
    return {sum / static_cast<double>(end - begin), least};
}

}  // namespace

// Takes a copy because the values get reordered. The position is rounded down, with no blending of
// neighbours: for five values and q = 0.9, 3.6 becomes index 3, the fourth smallest. q must not be
// negative.
double AutoPlanner::quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    const auto last = values.size() - 1;
    const auto index = std::min(last, static_cast<std::size_t>(q * static_cast<double>(last)));
    // Only the element at the index is needed: partial ordering finds the same value as a full sort.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

namespace {

// The scale of the samples of every list given, each percentile over all of them together.
template <typename Lists>
AutoPlanner::ScoreScale scaleOf(const Lists& lists) {
    std::size_t count = 0;
    for (const std::vector<AutoPlanner::Sample>& samples : lists) count += samples.size();
    std::vector<double> sharp, color, motion;
    sharp.reserve(count);
    color.reserve(count);
    motion.reserve(count);
    for (const std::vector<AutoPlanner::Sample>& samples : lists)
        for (const auto& s : samples) {
            // Sharpness is compared on a logarithmic scale, so a few very sharp samples don't
            // flatten the rest. scoreSample has to apply the same log1p.
            sharp.push_back(std::log1p(s.sharpness));
            color.push_back(s.color);
            motion.push_back(s.motion);
        }
    AutoPlanner::ScoreScale scale;
    // This call copies the list because the next one still needs it; the later calls can move
    // theirs.
    scale.sharpLow = AutoPlanner::quantile(sharp, 0.1);
    // The lower limits here and below keep scoreSample from dividing by zero when samples are
    // alike or missing. They also keep faint colour or slight motion from counting as strong just
    // because the footage has nothing stronger.
    scale.sharpHigh = std::max(AutoPlanner::quantile(std::move(sharp), 0.9), scale.sharpLow + 0.000001);
    scale.colorHigh = std::max(AutoPlanner::quantile(std::move(color), 0.9), 0.05);
    scale.motionHigh = std::max(AutoPlanner::quantile(std::move(motion), 0.9), 0.02);
    return scale;
}

// The sample lists of a library, for scaleOf.
struct LibrarySamples {
    // Holds a reference, so the library has to outlive this view. The iterator has just what a
    // range-based for loop needs.
    const std::vector<AutoPlanner::Media>& media;

    struct Iterator {
        std::vector<AutoPlanner::Media>::const_iterator at;
        const std::vector<AutoPlanner::Sample>& operator*() const { return at->second.samples; }
        Iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }
    };
    Iterator begin() const { return {media.begin()}; }
    Iterator end() const { return {media.end()}; }
};

}  // namespace

AutoPlanner::Scorer AutoPlanner::makeScorer(const std::vector<Sample>& samples) {
    // The reference wrapper lets one list pass as a list of lists without copying its samples.
    return {scaleOf(std::array{std::cref(samples)})};
}

AutoPlanner::Scorer AutoPlanner::makeScorer(const std::vector<Media>& media) {
    return {scaleOf(LibrarySamples{media})};
}

AutoPlanner::Scorer AutoPlanner::makeScorer(const std::vector<std::reference_wrapper<const std::vector<Sample>>>& lists) {
    return {scaleOf(lists)};
}

double AutoPlanner::scoreSample(const Sample& s, const ScoreScale& scale) {
    // Runs from 0 at the scale's low end to 1 at its high end; values outside are held to 0 and 1.
    const double focus = (std::log1p(s.sharpness) - scale.sharpLow) / (scale.sharpHigh - scale.sharpLow);
    const double sharpness = focus >= 0 ? 0.36 * std::min(focus, 1.0) : 0;  // NaN fails the test: 0
    // Brightness is best at a luma of 0.45 and worth nothing from 0.38 away, at 0.07 or 0.83. A
    // luma of 0.64 is half way out and earns 0.1.
    const double off = std::abs(s.luma - 0.45) / 0.38;
    const double brightness = off < 1 ? 0.2 * (1 - off) : 0;
    const double colourfulness = s.color / scale.colorHigh;
    const double colour = colourfulness < 1 ? 0.14 * colourfulness : 0.14;
    const double faces = s.faces > 0 ? 0.16 : 0;
    // A sample without an aesthetic value gets 0.12, just under the 0.13 that a value of 0 earns.
    const double aesthetic = s.aesthetic ? (1 + *s.aesthetic) * 0.26 * 0.5 : 0.12;
    // In this order, so that near-ties between samples fall the same way every time.
    double score = aesthetic + (sharpness + brightness + colour + faces);
    if (s.utility == true) score -= 0.35;
    const double shake = s.motion / scale.motionHigh;
    // Motion up to 1.1 times the scale's high value is free. At 1.6 times it costs 0.15, and from
    // 2.1 times the full 0.3, so a poor sample can end below zero.
    if (shake > 1.1) score -= std::min((shake - 1.1) * 0.3, 0.3);
    return score;
}

std::vector<double> AutoPlanner::scoreSamples(const std::vector<Sample>& samples, const Scorer& scorer) {
    std::vector<double> scores;
    scores.reserve(samples.size());
    for (const auto& s : samples) scores.push_back(scorer(s));
    return scores;
}

std::vector<double> AutoPlanner::sampleLumas(const std::vector<Sample>& samples) {
    std::vector<double> lumas;
    lumas.reserve(samples.size());
    for (const auto& s : samples) lumas.push_back(s.luma);
    return lumas;
}

std::vector<double> AutoPlanner::scoresAtLeast(const std::vector<double>& scores, double threshold) {
    std::vector<double> kept;
    // A score equal to the threshold is kept, and a NaN is dropped because the comparison fails.
    std::copy_if(scores.begin(), scores.end(), std::back_inserter(kept), [&](double s) { return s >= threshold; });
    return kept;
}

std::vector<AutoPlanner::Sample> AutoPlanner::samplesInWindow(const std::vector<Sample>& samples, double start,
                                                             double length) {
    std::vector<Sample> inside;
    std::copy_if(samples.begin(), samples.end(), std::back_inserter(inside),
                 [&](const Sample& s) { return start <= s.time && s.time <= start + length; });
    return inside;
}

std::optional<AutoPlanner::Window> AutoPlanner::bestWindow(const Source& source, const LocalRecipe& recipe,
                                                           double length, double gap) {
    // A still has no time to search, so its window starts at 0, and it is offered once: after a
    // first pick it gives nothing.
    if (source.asset.kind == MediaKind::image) {
        if (!source.picked.empty()) return std::nullopt;
        return Window{0, source.scores.empty() ? 0 : source.scores.front()};
    }
    const SourceBounds content = analysedContent(source.asset, source.analysis);
    // The extra 0.1 leaves room for the first window's 0.05 offset and as much again at the end.
    // Written as a negation so that a NaN length is refused too.
    if (!(content.length() >= length + 0.1)) return std::nullopt;

    static const std::vector<double> noMoments;
    const auto tagged = recipe.moments.find(source.asset.id);
    const std::vector<double>& moments = tagged == recipe.moments.end() ? noMoments : tagged->second;
    // A tagged moment must lie this far inside the window, so it isn't cut off at an edge: 0.2 for
    // a length of 0.8, and 0.3 from 1.2 upwards.
    const double margin = 0.25 * length < 0.3 ? 0.25 * length : 0.3;

    const auto& samples = source.analysis.samples;
    std::optional<Window> best, bestTagged;
    for (std::size_t k = 0;; ++k) {
        // Each start is worked out from k rather than by adding to the last one, so rounding
        // errors don't build up.
        const double m = content.first + 0.05 + static_cast<double>(k) * 0.25;
        if (!content.holds(m, length)) break;
        // The gap is kept on both sides. With 4-6 picked, a length of 2 and a gap of 0.5, a window
        // may start up to 1.5 or from 6.5 on.
        const bool clear = std::all_of(source.picked.begin(), source.picked.end(), [&](const auto& stretch) {
            return stretch.first >= m + length + gap || m >= stretch.second + gap;
        });
        if (!clear) continue;
        const auto [begin, end] = sampleRange(samples, m, m + length);
        if (begin >= end) continue;
        const RangeScore r = rangeScore(source.scores, begin, end);
        // The worst sample weighs extra, so one bad moment pulls a window down: scores of 0.8, 0.8
        // and 0.2 have a mean of 0.6 but give 0.5.
        const Window window{m, 0.25 * r.least + 0.75 * r.mean};
        if (!best || window.score > best->score) best = window;
        const bool holdsMoment = std::any_of(moments.begin(), moments.end(), [&](double f) {
            return m + margin <= f && f <= m + length - margin;
        });
        if (holdsMoment && (!bestTagged || window.score > bestTagged->score)) bestTagged = window;
    }
    // A window holding a tagged moment wins even over a better score elsewhere. On equal scores
    // the earlier window stays, since a later one has to be strictly better.
    return bestTagged ? bestTagged : best;
}

std::vector<AutoPlanner::BestMoment> AutoPlanner::bestMoments(const ClipAnalysis& analysis, std::size_t count,
                                                              const Scorer& scorer, const SourceBounds& content,
                                                              double length) {
    std::vector<BestMoment> taken;
    const double first = content.first;
    const double usable = std::min(content.end, analysis.endSecond);
    // Content shorter than the length asked for shrinks the window to fit, so a short file can
    // still give one moment.
    const double w = std::min(usable - first, length);
    const double limit = usable + 0.000001;
    // A negative or unbounded window would step without end (or find nothing): nothing to scan.
    if (!(w >= 0) || !std::isfinite(limit) || !std::isfinite(first) || analysis.samples.empty() || count == 0)
        return taken;

    const std::vector<double> scores = scoreSamples(analysis.samples, scorer);
    std::vector<BestMoment> windows;
    // Windows start at the content's first second (samples before it, of an analysis made before the file
    // knew where its content starts, fall in none); those that end before the first sample hold none.
    const double before = std::floor(std::max(0.0, analysis.samples.front().time - w - first) / 0.25);
    for (std::size_t k = before < 1e9 ? static_cast<std::size_t>(before) : 0;; ++k) {
        const double u = first + static_cast<double>(k) * 0.25;
        if (!(u + w <= limit)) break;
        const auto [begin, end] = sampleRange(analysis.samples, u, u + w);
        if (begin >= end) continue;
        const RangeScore r = rangeScore(scores, begin, end);
        int faces = 0;
        // The most faces seen in one sample, not a sum, since the same people appear in sample
        // after sample.
        for (std::size_t i = begin; i < end; ++i) faces = std::max(faces, analysis.samples[i].faces);
        windows.push_back({u, u + w, 0.75 * r.mean + 0.25 * r.least, faces});
    }
    // The sort is stable, so windows with equal scores stay in time order and the earlier one is
    // taken first.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const BestMoment& a, const BestMoment& b) { return a.score > b.score; });
    // Takes the best window, then the next best that overlaps none taken; windows that just touch
    // are allowed. The result is in order of score, not time.
    for (const auto& window : windows) {
        if (taken.size() == count) break;
        const bool clear = std::all_of(taken.begin(), taken.end(), [&](const BestMoment& t) {
            return window.end <= t.start || window.start >= t.end;
        });
        if (clear) taken.push_back(window);
    }
    return taken;
}

SourceBounds AutoPlanner::analysedContent(const MediaAsset& asset, const ClipAnalysis& analysis) {
    // The start comes from the file, the end from whichever stops first: a file ending at 12 but
    // analysed to 10 gives content up to 10.
    return {asset.firstSecond(), std::min(asset.endSecond, analysis.endSecond)};
}

bool AutoPlanner::usableMusic(const std::optional<Music>& music) {
    // No music, or a tempo that is zero, negative, infinite or NaN, gives false.
    return music && std::isfinite(music->second.bpm) && music->second.bpm > 0;
}

}  // namespace lumivane
