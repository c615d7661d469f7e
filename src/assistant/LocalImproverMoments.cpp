/*
 * Turns sampled measurements of footage into scores and uses them to find weak shots, strong
 * stretches of a file and moments of marked change. samplesInRange narrows a medium's samples to
 * those a clip shows, in playing order, and the edge pictures, moments and shot scores are built
 * on it. The window searches instead score all of the medium's samples and slide a span over them.
 * Nothing is stored between calls.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "assistant/LocalImprover.h"
#include "model/SourceBounds.h"

namespace lumivane {

// Entries have to be lower case, because effectsNamed lowers the asset's name but compares the
// words as they are.
const std::vector<std::string> LocalImprover::transitionSoundWords{"whoosh", "swoosh",     "swish", "woosh",
                                                                   "transition", "riser", "sweep"};
const std::vector<std::string> LocalImprover::impactSoundWords{"hit",   "impact", "boom",      "thud",
                                                               "punch", "slam",   "bass drop", "drop"};

namespace {

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Window starts are built by repeated addition, so the last window that should just fit may end a
// rounding error past the limit; this slack still lets it in.
constexpr double edgeSlack = 0.000001;

// (the clip's source second that shows it, score) of every sample, scored once, in that second's order.
std::vector<std::pair<double, double>> scoredSamples(const Project& project, const Clip& clip,
                                                     const ClipAnalysis& analysis,
                                                     const std::optional<LocalImprover::Scorer>& scorer) {
    std::vector<std::pair<double, double>> timed;
    for (const auto& s : analysis.samples)
        timed.emplace_back(sourceSecondOf(project, clip, s.time), LocalImprover::scoreOf(scorer, s));
    // The two pointers in slideWindows need ascending times, and a reversed clip's source seconds
    // run against the file's order.
    std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return timed;
}

// Windows of `span` source seconds starting at `from`, `from` + 0.1, … (by repeated addition) while
// they end by `limit`; `visit` gets each start that holds samples with 0.25 × the least + 0.75 × the
// mean score. Two pointers walk the samples; each window's sum is taken afresh so that equal windows
// score exactly the same (a window holding the same samples as the one before has its score).
template <typename Visit>
void slideWindows(const std::vector<std::pair<double, double>>& timed, double from, double span, double limit,
                  Visit visit) {
    std::size_t first = 0, last = 0;  // the window holds timed[first, last)
    std::size_t scoredFirst = 0, scoredLast = 0;  // the samples `score` is of; none yet
    double score = 0;
    // With from 0, span 2 and limit 2.25 the starts are 0, 0.1 and 0.2, since 0.3 would end at
    // 2.3. A span that is negative, infinite or NaN gives no window at all.
    for (double s = from; std::isfinite(span) && span >= 0 && s + span <= limit + edgeSlack; s += 0.1) {
        while (last < timed.size() && timed[last].first <= s + span) ++last;
        while (first < last && timed[first].first < s) ++first;
        if (first == last) continue;
        if (first != scoredFirst || last != scoredLast) {
            double sum = 0, least = timed[first].second;
            for (std::size_t i = first; i < last; ++i) {
                sum += timed[i].second;
                least = std::min(least, timed[i].second);
            }
            // The least score pulls down a window with one bad sample: scores 0.2 and 0.8 give
            // 0.25 × 0.2 + 0.75 × 0.5 = 0.425, below their mean of 0.5.
            score = 0.25 * least + 0.75 * sum / static_cast<double>(last - first);
            scoredFirst = first;
            scoredLast = last;
        }
        visit(s, score);
    }
}

}  // namespace

std::vector<MediaAsset> LocalImprover::effectsNamed(const std::vector<MediaAsset>& assets,
                                                    const std::vector<std::string>& words) {
    std::vector<MediaAsset> named;
    for (const MediaAsset& asset : assets) {
        const std::string name = lowered(asset.name);
        if (std::any_of(words.begin(), words.end(),
                        [&](const std::string& w) { return name.find(w) != std::string::npos; }))
            named.push_back(asset);
    }
    return named;
}

// A still image looks the same at any second, so all of its samples count; for other kinds both
// ends of the range are included.
bool LocalImprover::sampleInRange(const Clip& clip, double time, double lo, double hi) {
    return clip.kind == ClipKind::image || (time >= lo && time <= hi);
}

std::vector<LocalImprover::Sample> LocalImprover::samplesInRange(const Project& project, const Clip& clip,
                                                                 const Analyses& analyses) {
    if (!clip.assetID) return {};
    auto found = analyses.find(*clip.assetID);
    if (found == analyses.end()) return {};
    // Sample times are the file's seconds; a reversed clip's source seconds count back from its end.
    const auto [lo, hi] = fileSpan(project, clip);
    std::vector<Sample> inside;
    for (const Sample& s : found->second.samples)
        if (sampleInRange(clip, s.time, lo, hi)) inside.push_back(s);
    // Reversing puts the sample shown first at the front, which edgePicture relies on to tell head
    // from tail.
    if (clip.isReversed()) std::reverse(inside.begin(), inside.end());
    return inside;
}

// Averages luma and color over the two samples nearest the chosen end. Of five samples the tail
// reads indexes 3 and 4; a lone sample serves as both head and tail.
std::optional<std::pair<double, double>> LocalImprover::edgePicture(const Project& project, const Clip& clip, End end,
                                                                    const Analyses& analyses) {
    const std::vector<Sample> samples = samplesInRange(project, clip, analyses);
    if (samples.empty()) return std::nullopt;
    const std::size_t count = std::min<std::size_t>(2, samples.size());
    const std::size_t first = end == End::head ? 0 : samples.size() - count;
    double luma = 0, color = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        luma += samples[i].luma;
        color += samples[i].color;
    }
    return std::pair{luma / static_cast<double>(count), color / static_cast<double>(count)};
}

// Cuts are gathered first, then motion peaks that aren't close to a moment already found. shots
// and starts run in parallel, and entries past the shorter list are ignored. The result is ordered
// by strength, not by time.
std::vector<LocalImprover::Moment> LocalImprover::strongMoments(const Project& project, const std::vector<Clip>& shots,
                                                                const std::vector<double>& starts,
                                                                const Analyses& analyses) {
    std::vector<Moment> moments;
    const std::size_t n = std::min(shots.size(), starts.size());
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto tail = edgePicture(project, shots[i], End::tail, analyses);
        const auto head = edgePicture(project, shots[i + 1], End::head, analyses);
        if (!tail || !head) continue;
        const double change = 3 * std::abs(tail->first - head->first) + 1.5 * std::abs(tail->second - head->second);
        // A change of asset adds 0.1. With a luma step of 0.15 and equal color, a cut within one
        // asset scores 0.45 and is dropped, while one between two assets scores 0.55 and is kept.
        const double strength = shots[i].assetID == shots[i + 1].assetID ? change : change + 0.1;
        if (strength >= 0.5) moments.push_back({starts[i + 1], MomentKind::cut, strength});
    }

    std::vector<std::vector<Sample>> inRange;
    std::vector<double> motions;
    for (std::size_t i = 0; i < n; ++i) {
        inRange.push_back(samplesInRange(project, shots[i], analyses));
        for (const Sample& s : inRange.back()) motions.push_back(s.motion);
    }
    if (motions.size() >= 8) {
        std::sort(motions.begin(), motions.end());
        const double p95 = motions[static_cast<std::size_t>(static_cast<double>(motions.size() - 1) * 0.95)];
        const double median = motions[motions.size() / 2];
        // A sample must reach both the 95th percentile and three times the median, so evenly busy
        // footage yields no peaks. The floor of 0.02 does the same for nearly still footage and
        // keeps the later division by threshold away from zero.
        const double threshold = std::max(0.02, std::max(p95, 3 * median));
        for (std::size_t i = 0; i < n; ++i) {
            for (const Sample& s : inRange[i]) {
                if (s.motion < threshold) continue;
                const double shown = sourceSecondOf(project, shots[i], s.time);
                // Source seconds become timeline seconds: a shot placed at 10 with sourceStart 4
                // and speed 2 shows source second 7 at 10 + 3 / 2 = 11.5.
                const double t = starts[i] + (shown - shots[i].sourceStart) / std::max(shots[i].speed, 0.01);
                // moments already holds the cuts and earlier peaks, so a cut wins over motion
                // within 1.5 seconds, and of a burst the first sample found stays, not the
                // strongest.
                const bool near = std::any_of(moments.begin(), moments.end(),
                                              [&](const Moment& m) { return std::abs(m.time - t) < 1.5; });
                if (!near) moments.push_back({t, MomentKind::motion, 0.5 + 0.1 * s.motion / threshold});
            }
        }
    }
    std::stable_sort(moments.begin(), moments.end(),
                     [](const Moment& a, const Moment& b) { return a.strength > b.strength; });
    return moments;
}

// The end of the span comes before its start in the parameters. Clips that only touch the span
// don't block it, but a track holding either music clip is refused wherever that clip lies.
bool LocalImprover::trackIsFree(const Uuid& track, const Project& project, const std::optional<Clip>& musicA,
                                const std::optional<Clip>& musicB, double spanEnd, double spanStart) {
    if (isTrackLocked(project, track)) return false;
    if ((musicA && musicA->trackID == track) || (musicB && musicB->trackID == track)) return false;
    for (const Clip& clip : project.clips)
        if (clip.trackID == track && clip.start < spanEnd && clip.end() > spanStart) return false;
    return true;
}

// The pointers lead into analyses, so they hold only while its entries stay in place.
std::vector<const ClipAnalysis*> LocalImprover::shotAnalyses(const std::vector<Clip>& shots, const Analyses& analyses) {
    std::vector<const ClipAnalysis*> found;
    for (const Clip& shot : shots) {
        if (!shot.assetID) continue;
        auto it = analyses.find(*shot.assetID);
        if (it != analyses.end()) found.push_back(&it->second);
    }
    return found;
}

std::optional<LocalImprover::Scorer> LocalImprover::shotScorer(const std::vector<Clip>& shots,
                                                               const Analyses& analyses) {
    // Every shot's samples together (a medium used twice counts twice), read in place.
    std::vector<std::reference_wrapper<const std::vector<Sample>>> lists;
    bool any = false;
    for (const ClipAnalysis* analysis : shotAnalyses(shots, analyses)) {
        lists.push_back(std::cref(analysis->samples));
        any = any || !analysis->samples.empty();
    }
    // With every list empty there is nothing to build a scorer from, and scoreOf falls back to
    // constantScorer.
    if (!any) return std::nullopt;
    return AutoPlanner::makeScorer(lists);
}

double LocalImprover::scoreOf(const std::optional<Scorer>& scorer, const Sample& sample) {
    return scorer ? (*scorer)(sample) : constantScorer(sample);
}

// The plain mean over the samples shown. A shot without samples gets 0.5, so that it can still be
// ranked against the others.
double LocalImprover::shotScore(const Project& project, const Clip& clip, const Analyses& analyses,
                                const std::optional<Scorer>& scorer) {
    const std::vector<Sample> samples = samplesInRange(project, clip, analyses);
    if (samples.empty()) return 0.5;
    double sum = 0;
    for (const Sample& s : samples) sum += scoreOf(scorer, s);
    return sum / static_cast<double>(samples.size());
}

// Equal scores go to the earliest shot. The result is empty only for an empty row, which fitLength
// counts on when it reads it unchecked.
std::optional<std::size_t> LocalImprover::weakestShot(const Project& project, const std::vector<Clip>& shots,
                                                      const Analyses& analyses, const std::optional<Scorer>& scorer) {
    std::optional<std::size_t> weakest;
    double lowest = 0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const double score = shotScore(project, shots[i], analyses, scorer);
        if (!weakest || score < lowest) {
            weakest = i;
            lowest = score;
        }
    }
    return weakest;
}

// Looks for the best `length` timeline seconds inside the source span the clip already uses.
// Returns a source start and its score; the clip's own start and mean score come back when it
// isn't a video, has no samples or no window fits.
std::pair<double, double> LocalImprover::bestWindow(const Project& project, const Clip& clip, const Analyses& analyses,
                                                    const std::optional<Scorer>& scorer, double length) {
    const std::pair<double, double> own{clip.sourceStart, shotScore(project, clip, analyses, scorer)};
    if (clip.kind != ClipKind::video || !clip.assetID) return own;
    auto found = analyses.find(*clip.assetID);
    if (found == analyses.end() || found->second.samples.empty()) return own;

    const double lo = clip.sourceStart, hi = clip.sourceStart + clip.sourceSpan();
    double best = -std::numeric_limits<double>::infinity();
    double bestStart = clip.sourceStart;
    const auto visit = [&](double s, double score) {
        if (score > best) {
            best = score;
            bestStart = s;
        }
    };
    slideWindows(scoredSamples(project, clip, found->second, scorer), lo, length * clip.speed, hi, visit);
    if (best == -std::numeric_limits<double>::infinity()) return own;
    return {bestStart, best};
}

// Unlike bestWindow this searches the file's whole content, as a lengthened shot may need footage
// outside its present span.
double LocalImprover::lengthenedSource(const Project& project, const Clip& shot, double length,
                                       const Analyses& analyses, const std::optional<Scorer>& scorer) {
    if (shot.kind != ClipKind::video || !shot.assetID) return shot.sourceStart;
    const MediaAsset* media = asset(project, shot.assetID);
    auto found = analyses.find(*shot.assetID);
    if (!media || found == analyses.end()) return shot.sourceStart;
    // Windows over the file's content, in the shot's source seconds (counted back from the file's end when
    // it is reversed).
    const double span = shot.speed * length;
    const SourceBounds content = sourceBounds(*media, shot.isReversed());
    double best = -std::numeric_limits<double>::infinity();
    double bestStart = content.first;
    const auto visit = [&](double s, double score) {
        // Each second of shift costs 0.01, so a window 10 seconds away has to score more than 0.1
        // higher than one at the present start to win.
        const double value = score - 0.01 * std::abs(s - shot.sourceStart);
        if (value > best) {
            best = value;
            bestStart = s;
        }
    };
    if (span <= content.length() + edgeSlack)
        slideWindows(scoredSamples(project, shot, found->second, scorer), content.first, span, content.end, visit);
    if (best == -std::numeric_limits<double>::infinity()) return content.keep(shot.sourceStart, span);
    return bestStart;
}

}  // namespace lumivane
