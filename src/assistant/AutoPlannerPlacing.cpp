// The first cut up to its list of shots: which stretches of which media, in which order, how long.
#include <algorithm>
#include <cmath>
#include <map>

#include "assistant/AutoPlanner.h"

namespace lumivane {

namespace {

// What a pace means for shot lengths: a factor of the pace rhythm, and a shot's length when a shot
// count is asked for without a length.
struct PaceLengths {
    double factor = 1.0;
    double base = 1.5;
};

PaceLengths paceLengths(LocalRecipe::Pace pace) {
    switch (pace) {
        case LocalRecipe::Pace::calm: return {1.7, 2.5};
        case LocalRecipe::Pace::fast: return {0.55, 0.9};
        case LocalRecipe::Pace::unchanged: break;
    }
    return {};
}

// The grade correction for footage under a shot: half a stop per doubling away from mid-grey 0.45,
// within ±0.5, in tenths; 0 over no sample.
double exposureOver(const AutoPlanner::Source& source, double start, double length) {
    const auto inside = AutoPlanner::samplesInWindow(source.analysis.samples, start, length);
    double mean = 0.45;
    if (!inside.empty()) {
        double sum = 0;
        for (double luma : AutoPlanner::sampleLumas(inside)) sum += luma;
        mean = std::max(sum / static_cast<double>(inside.size()), 0.05);
    }
    const double e = 0.5 * std::log2(0.45 / mean);
    if (e <= -0.5) return -0.5;
    return std::round(std::min(e, 0.5) * 10) / 10;
}

// The seconds of footage of a source that score at least the threshold.
double usableFootage(const AutoPlanner::Source& source, double threshold) {
    const auto& analysis = source.analysis;
    const double perSample = analysis.samples.size() < 2
                                 ? 2.5
                                 : (analysis.endSecond - source.asset.firstSecond()) / static_cast<double>(analysis.samples.size());
    return static_cast<double>(AutoPlanner::scoresAtLeast(source.scores, threshold).size()) * perSample;
}

// A shot count from a per-shot length in beats: whole beats, at least one (and bounded, so that an
// absurd length can't overflow the count).
int wholeBeats(double perShot, double beat) {
    return static_cast<int>(std::clamp(std::floor(perShot / beat), 1.0, 1e6));
}

}  // namespace

double AutoPlanner::nominalShotLength(std::size_t index, std::optional<double> beat, const std::array<bool, 6>& pattern,
                                      int longBeats, int shortBeats, std::optional<double> perShot, double paceFactor) {
    const std::size_t k = index % 6;
    if (beat) return *beat * (pattern[k] ? longBeats : shortBeats);
    if (perShot) return *perShot * lengthRhythm[k];
    return paceFactor * paceRhythm[k];
}

std::vector<AutoPlanner::Source> AutoPlanner::sourceOrder(std::vector<Source> sources) {
    const auto date = [](const Source& s) -> std::optional<double> {
        const auto& created = s.analysis.created;
        return created && std::isfinite(*created) ? created : std::nullopt;
    };
    std::stable_sort(sources.begin(), sources.end(), [&](const Source& a, const Source& b) {
        const auto da = date(a), db = date(b);
        if (da && db) return *da < *db;
        return da.has_value() && !db.has_value();
    });
    return sources;
}

bool AutoPlanner::clearOfShot(std::size_t j, std::size_t i, const std::vector<EditDecision::Shot>& shots,
                              const EditDecision::Shot& shot, double newEnd) {
    if (j == i) return true;
    const auto& other = shots[j];
    if (other.asset.id != shot.asset.id) return true;
    return other.source >= newEnd + 0.1 || shot.source >= other.source + other.duration;
}

std::optional<EditDecision> AutoPlanner::plan(const Project&, const std::vector<Media>& media,
                                              const std::optional<Music>& offeredMusic, double, const LocalRecipe& recipe) {
    // The usable media, scored against all their samples together, in shooting order.
    std::size_t sampleCount = 0, usableCount = 0;
    for (const auto& [asset, analysis] : media) {
        sampleCount += analysis.samples.size();
        usableCount += analysis.samples.empty() ? 0 : 1;
    }
    if (sampleCount == 0) return std::nullopt;
    const Scorer scorer = makeScorer(media);
    std::vector<Source> sources;
    sources.reserve(usableCount);
    for (const auto& [asset, analysis] : media)
        if (!analysis.samples.empty()) sources.push_back({asset, analysis, scoreSamples(analysis.samples, scorer), {}});
    sources = sourceOrder(std::move(sources));

    std::vector<double> allScores;
    allScores.reserve(sampleCount);
    for (const auto& s : sources) allScores.insert(allScores.end(), s.scores.begin(), s.scores.end());
    const double threshold = quantile(allScores, 0.3);
    const double minimum = quantile(std::move(allScores), 0.12);

    // Music with a tempo that makes no sense is planned as none.
    const std::optional<Music> music = usableMusic(offeredMusic) ? offeredMusic : std::nullopt;
    std::optional<double> beat;
    if (music) beat = 60 / music->second.bpm;
    int grid = 1;

    // Other callers than the request readers may pass a count below 1 or a length that is not a number:
    // both count as not said.
    const std::optional<int> shotCount = recipe.shots && *recipe.shots >= 1 ? recipe.shots : std::nullopt;
    std::optional<double> seconds;
    if (recipe.seconds && std::isfinite(*recipe.seconds)) seconds = *recipe.seconds;
    std::optional<int> count = shotCount;
    if (recipe.every) count = std::max(static_cast<int>(sources.size()), shotCount.value_or(0));
    const bool freeMode = !count;
    const PaceLengths lengths = paceLengths(recipe.pace);
    const double pace = lengths.factor;

    int longBeats = 4, shortBeats = 2;
    if (freeMode && beat) {
        longBeats = 16;
        for (int c : {2, 4, 8, 16})
            if (c * *beat >= 1.5 * pace) {
                longBeats = c;
                break;
            }
        shortBeats = (longBeats / 2) * *beat >= 0.8 ? longBeats / 2 : longBeats;
    }
    std::optional<double> perShot;
    if (!freeMode) {
        const double length = seconds ? *seconds : lengths.base * *count;
        perShot = std::max(length / *count, recipe.every ? 0.2 : 0.35);
        if (recipe.every && beat && 0.9 * *beat > *perShot) {
            *beat *= 0.5;
            grid = 2;
        }
        if (beat) longBeats = shortBeats = wholeBeats(*perShot, *beat);
    }

    double target = 0;
    if (seconds) {
        target = *seconds;
    } else if (freeMode) {
        double footage = 0;
        for (const auto& s : sources) footage += usableFootage(s, threshold);
        target = std::clamp(footage / 2, 12.0, 40.0);
    } else {
        target = *perShot * *count;
    }
    if (music) target = std::min(target, music->second.duration - 2);
    if (!(target > 0)) return std::nullopt;

    // Placement passes: every source in order, the best window it still has for the next shot.
    Cut cut;
    cut.beat = beat.value_or(0);
    cut.grid = grid;
    double total = 0;
    for (int pass = 0;; ++pass) {
        bool placed = false;
        for (auto& source : sources) {
            double gap = 0.3;
            if (total < target) {
                if (pass > 0) {
                    if (analysedContent(source.asset, source.analysis).length() < 12) continue;
                    gap = 4.0;
                }
            } else if (!(recipe.every && pass == 0)) {
                continue;  // long enough; with every clip asked for, the first pass still uses each once
            }
            // No two shots in a row from one media, unless it is the only one.
            if (!cut.shots.empty() && cut.shots.back().asset.id == source.asset.id && sources.size() > 1) continue;

            const std::size_t n = cut.shots.size();
            int beats = beat ? (longShortPattern[n % 6] ? longBeats : shortBeats) : 0;
            double length = nominalShotLength(n, beat, longShortPattern, longBeats, shortBeats, perShot, pace);
            auto window = bestWindow(source, recipe, length + 0.08, gap);
            if (!window) {
                if (!beat) {
                    length = perShot ? std::min(*perShot, 1.6) : 1.6;
                    window = bestWindow(source, recipe, length + 0.08, gap);
                } else if (beats != shortBeats) {
                    beats = shortBeats;
                    length = shortBeats * *beat;
                    window = bestWindow(source, recipe, length + 0.08, gap);
                }
            }
            if (!window) continue;
            if (!(recipe.every && pass == 0)) {
                const double least = total < 18 || pass == 0 ? minimum : threshold;
                if (window->score < least) continue;
            }
            source.picked.emplace_back(window->start, window->start + length);
            cut.shots.push_back({source.asset, window->start, length, exposureOver(source, window->start, length), 0,
                                 false, window->score});
            cut.beatCounts.push_back(beats);
            total += length;
            placed = true;
        }
        if (!placed || recipe.every || !(total < target)) break;
    }

    // Lengthening toward the target, a step per shot and pass, where the footage allows.
    std::map<Uuid, std::size_t> sourceOf;
    for (std::size_t s = 0; s < sources.size(); ++s) sourceOf.emplace(sources[s].asset.id, s);
    std::map<Uuid, std::vector<std::size_t>> shotsOf;
    for (std::size_t i = 0; i < cut.shots.size(); ++i) shotsOf[cut.shots[i].asset.id].push_back(i);
    const double step = beat ? *beat : 0.25;
    const double limit = target + 0.05;
    while (total + step <= limit) {
        bool grew = false;
        for (std::size_t i = 0; i < cut.shots.size() && total + step <= limit; ++i) {
            auto& shot = cut.shots[i];
            if (shot.asset.kind != MediaKind::video) continue;
            const auto found = sourceOf.find(shot.asset.id);
            const SourceBounds content = found == sourceOf.end()
                                             ? sourceBounds(shot.asset, false)
                                             : analysedContent(shot.asset, sources[found->second].analysis);
            const double newEnd = shot.source + shot.duration + step;
            // The step after the shot's end must lie in the content too.
            if (!content.holds(shot.source + shot.duration, step)) continue;
            const auto& same = shotsOf[shot.asset.id];
            if (!std::all_of(same.begin(), same.end(), [&](std::size_t j) { return clearOfShot(j, i, cut.shots, shot, newEnd); }))
                continue;
            shot.duration += step;
            ++cut.beatCounts[i];
            total += step;
            grew = true;
        }
        if (!grew) break;
    }

    // With every clip and a length, the last shot gives back what runs over.
    if (recipe.every && seconds && !cut.shots.empty() && total > *seconds + 0.15) {
        const double asked = *seconds;
        auto& last = cut.shots.back();
        if (!beat) {
            const double cutBack = std::max(0.0, std::min(last.duration - 0.3, total - asked));
            last.duration -= cutBack;
            total -= cutBack;
        } else {
            while (total > asked + 0.15 && cut.beatCounts.back() >= 2) {
                last.duration -= cut.beat;
                --cut.beatCounts.back();
                total -= cut.beat;
            }
        }
    }
    if (cut.shots.empty()) return std::nullopt;
    return finish(std::move(cut), recipe, music);
}

}  // namespace lumivane
