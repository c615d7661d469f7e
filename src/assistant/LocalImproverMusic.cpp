#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assistant/LocalImprover.h"

namespace lumivane {

namespace {
constexpr double edgeSlack = 0.000001;
}

bool LocalImprover::isMusicClip(const Clip& clip, const Project& project) {
    if (clip.kind != ClipKind::audio || clip.linkID || !clip.assetID) return false;
    const MediaAsset* media = asset(project, clip.assetID);
    return media && media->kind == MediaKind::audio && media->duration >= 8;
}

std::optional<Clip> LocalImprover::longestClip(const std::vector<Clip>& clips) {
    std::optional<Clip> longest;
    for (const Clip& c : clips)
        if (!longest || c.duration > longest->duration) longest = c;
    return longest;
}

double LocalImprover::beatOnTimeline(double beat, const Clip& music) {
    return (beat - music.sourceStart) / std::max(music.speed, 0.01) + music.start;
}

std::vector<double> LocalImprover::beatsAfter(const std::vector<double>& beats, double t) {
    std::vector<double> after;
    for (double b : beats)
        if (b > t + 0.2) after.push_back(b);
    return after;
}

std::vector<LocalImprover::BeatEntry> LocalImprover::beatsInWindow(const std::vector<double>& beats,
                                                                   double position, double shortest,
                                                                   double longest) {
    std::vector<BeatEntry> inside;
    for (std::size_t i = 0; i < beats.size(); ++i)
        if (beats[i] >= position + shortest - edgeSlack && beats[i] <= position + longest + edgeSlack)
            inside.emplace_back(i, beats[i]);
    return inside;
}

std::optional<LocalImprover::BeatEntry> LocalImprover::nearestBeat(const std::vector<BeatEntry>& entries,
                                                                   double target) {
    std::optional<BeatEntry> nearest;
    for (const BeatEntry& e : entries)
        if (!nearest || std::abs(e.second - target) < std::abs(nearest->second - target)) nearest = e;
    return nearest;
}

bool LocalImprover::isDownbeat(const BeatEntry& entry, const Clip& music, const MusicAnalysis& analysis) {
    if (analysis.beats.empty()) return false;
    const double x = music.sourceTime(entry.second);
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < analysis.beats.size(); ++i)
        if (std::abs(analysis.beats[i] - x) < std::abs(analysis.beats[nearest] - x)) nearest = i;
    const long long offset = static_cast<long long>(nearest) - analysis.barPhase;
    return offset % 4 == 0;
}

}  // namespace lumivane
