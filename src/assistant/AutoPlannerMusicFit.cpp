// The first cut finished: title and look, the shots laid on the music's beats, the music's start and
// fade, sound under the music, and every video shot kept inside its media.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "assistant/AutoPlanner.h"
#include "model/SourceBounds.h"

namespace lumivane {

namespace {

// The beats the cut is laid on: the music's own, or with a halved beat a midpoint between each pair of
// neighbours (and every energy value twice).
struct BeatGrid {
    std::vector<double> times;
    std::vector<double> energy;
    std::size_t barLength = 4;
    std::size_t phase = 0;

    BeatGrid(const MusicAnalysis& music, int factor) {
        const auto& beats = music.beats;
        // Exactly as long as they are, so that a read past the end can't hide in spare capacity.
        times.reserve(factor == 2 && !beats.empty() ? 2 * beats.size() - 1 : beats.size());
        energy.reserve(music.energy.size() * static_cast<std::size_t>(factor));
        for (std::size_t i = 0; i < beats.size(); ++i) {
            times.push_back(beats[i]);
            if (factor == 2 && i + 1 < beats.size()) times.push_back((beats[i] + beats[i + 1]) * 0.5);
        }
        for (float e : music.energy)
            for (int copy = 0; copy < factor; ++copy) energy.push_back(e);
        barLength = 4 * static_cast<std::size_t>(factor);
        // The same bars for a phase outside 0…3: beats whose index minus the phase is a multiple of 4.
        phase = static_cast<std::size_t>((music.barPhase % 4 + 4) % 4) * static_cast<std::size_t>(factor);
    }

    double energySum(std::size_t from, std::size_t to) const {
        return std::accumulate(energy.begin() + static_cast<std::ptrdiff_t>(from),
                               energy.begin() + static_cast<std::ptrdiff_t>(to), 0.0);
    }
};

std::size_t totalBeats(const std::vector<int>& counts) {
    return std::accumulate(counts.begin(), counts.end(), std::size_t{0},
                           [](std::size_t sum, int c) { return sum + static_cast<std::size_t>(c); });
}

void dropLast(AutoPlanner::Cut& cut) {
    cut.shots.pop_back();
    cut.beatCounts.pop_back();
}

// Completes the last bar: the last shot grows to the bar's end where its media leaves room (at its
// start, else earlier), or gives back the beats past the last full bar, or goes.
void completeLastBar(AutoPlanner::Cut& cut, const BeatGrid& grid, double bpm, int factor, bool every) {
    const std::size_t rem = totalBeats(cut.beatCounts) % grid.barLength;
    const std::size_t need = (grid.barLength - rem) % grid.barLength;
    if (need == 0) return;
    const std::size_t last = cut.shots.size() - 1;
    auto& shot = cut.shots[last];
    int& count = cut.beatCounts[last];
    const double growth = static_cast<double>(need) * (60 / bpm / factor);
    const double grown = shot.duration + growth;
    for (double start : {shot.source, shot.source - growth}) {
        if (AutoPlanner::fitsAt(shot.asset, cut.shots, last, start, grown)) {
            shot.source = start;
            shot.duration = grown;
            count += static_cast<int>(need);
            return;
        }
    }
    if (rem < static_cast<std::size_t>(count)) {
        count -= static_cast<int>(rem);
    } else if (static_cast<std::size_t>(count) == rem && cut.shots.size() > 1 && !every) {
        dropLast(cut);
    }
}

// The beat index the music starts on: of the bar starts that leave the cut's beats inside the music,
// the one with the loudest stretch under the cut and the strongest lift over the two bars before it;
// none when no bar start qualifies.
std::optional<std::size_t> musicStart(const BeatGrid& grid, std::size_t beats, int factor) {
    const std::size_t window = 8 * static_cast<std::size_t>(factor);
    const std::size_t energies = grid.energy.size();
    std::optional<std::size_t> best;
    double bestScore = 0;
    for (std::size_t k = grid.phase; k + beats + 1 < grid.times.size() && k + beats <= energies; k += grid.barLength) {
        const double mean = grid.energySum(k, k + beats) / static_cast<double>(std::max<std::size_t>(1, beats));
        const double before = k >= window ? grid.energySum(k - window, k) / static_cast<double>(window) : mean;
        const std::size_t opened = std::min(energies - k, window);
        const double opening = grid.energySum(k, k + opened) / static_cast<double>(std::max<std::size_t>(1, opened));
        double score = mean + 0.5 * std::max(0.0, opening - before);
        if (k == grid.phase && grid.phase < grid.barLength) score -= 0.05;
        if (!best || score > bestScore) {
            best = k;
            bestScore = score;
        }
    }
    return best;
}

// Lays the cut on the music's beats and fills in the music; false, with no music given, when not even
// one shot fits in the beats there are (the cut then finishes as one without music).
bool fitToMusic(AutoPlanner::Cut& cut, const LocalRecipe& recipe, const AutoPlanner::Music& music, EditDecision& decision) {
    const MusicAnalysis& analysis = music.second;
    const int factor = cut.grid == 2 ? 2 : 1;
    const BeatGrid grid(analysis, factor);
    for (int& count : cut.beatCounts) count = std::max(count, 1);

    if (!(recipe.every && recipe.seconds)) completeLastBar(cut, grid, analysis.bpm, factor, recipe.every);
    while (totalBeats(cut.beatCounts) + 2 >= grid.times.size() && cut.shots.size() >= 2) dropLast(cut);

    // Without a qualifying bar start the music starts at the phase; the cut must then still end inside
    // the beat list, so shots go from the end until it does.
    std::size_t start = 0;
    for (;;) {
        const std::size_t beats = totalBeats(cut.beatCounts);
        if (const auto best = musicStart(grid, beats, factor)) {
            start = *best;
            break;
        }
        if (grid.phase + beats < grid.times.size()) {
            start = grid.phase;
            break;
        }
        if (cut.shots.size() < 2) return false;
        dropLast(cut);
    }

    std::size_t at = start;
    for (std::size_t i = 0; i < cut.shots.size(); ++i) {
        const std::size_t end = at + static_cast<std::size_t>(cut.beatCounts[i]);
        cut.shots[i].duration = grid.times[end] - grid.times[at];
        cut.shots[i].dissolve = i >= 1 && factor == 1 && (at - start) % 16 == 0;
        at = end;
    }
    const double from = grid.times[start];
    const double to = grid.times[at];
    // The beats count the file's seconds and the analysis's duration is the length of the sound from its
    // first sample, which lies where the song's content starts: the file's second the sound ends at.
    const double soundEnd = music.first.firstSecond() + analysis.duration;
    const double tail = soundEnd - to;
    const double fade = tail >= 0 ? std::min(tail, 1.2) : 0;
    decision.music = EditDecision::Music{music.first, from, (to - from) + fade, fade + 0.6};
    decision.bpm = analysis.bpm;
    for (auto& shot : cut.shots)
        if (shot.asset.hasAudio) shot.gainDB = -16;
    return true;
}

}  // namespace

bool AutoPlanner::fitsAt(const MediaAsset& media, const std::vector<EditDecision::Shot>& shots, std::size_t index,
                         double start, double duration) {
    if (media.kind != MediaKind::video) return true;
    if (!sourceBounds(media, false).holds(start, duration)) return false;
    for (std::size_t j = 0; j < shots.size(); ++j) {
        if (j == index || shots[j].asset.id != media.id) continue;
        const auto& other = shots[j];
        if (!(other.source >= start + duration + 0.1 || start >= other.source + other.duration + 0.1)) return false;
    }
    return true;
}

EditDecision AutoPlanner::finish(Cut cut, const LocalRecipe& recipe, const std::optional<Music>& music) {
    EditDecision decision;
    if (recipe.title) decision.title = recipe.title->empty() ? "Title" : *recipe.title;
    if (recipe.look && *recipe.look != "none") decision.look = *recipe.look;
    decision.titleAtEnd = recipe.titleAtEnd;
    cut.beatCounts.resize(cut.shots.size(), 1);

    const bool onBeats = usableMusic(music) && !music->second.beats.empty() && !cut.shots.empty() &&
                         fitToMusic(cut, recipe, *music, decision);
    if (!onBeats)
        for (std::size_t i = 0; i < cut.shots.size(); ++i) cut.shots[i].dissolve = i > 0 && i % 4 == 0;

    for (auto& shot : cut.shots)
        if (shot.asset.kind == MediaKind::video)
            shot.source = sourceBounds(shot.asset, false).keep(shot.source, shot.duration);
    decision.shots = std::move(cut.shots);
    return decision;
}

}  // namespace lumivane
