#include "render/SoundSpans.h"

#include <algorithm>
#include <cmath>

#include "media/MediaStore.h"

namespace lumivane {

ClipPeaksLookup waveformPeaks(MediaStore& media) {
    return [&media](const Clip& clip) -> std::optional<ClipPeaks> {
        auto waveform = media.clipWaveform(clip);
        if (!waveform) return std::nullopt;
        return ClipPeaks{waveform->peaksPerSecond, waveform->peaks, media.clipWaveformStart(clip)};
    };
}

namespace {

constexpr double step = 0.05;          // seconds of timeline per level reading
constexpr double loudLevel = 0.03;     // a step above this level is heard
constexpr double mergeGap = 0.35;      // spans closer than this become one
constexpr double silentGainDB = -59.5; // at or below: the clip is silent
constexpr double duckLead = 0.15;      // the duck falls over this long before a span
constexpr double duckRelease = 0.5;    // and rises over this long after it

// The gain one span imposes at t: the duck level inside it, falling to it over the lead before and
// rising back over the release after; 1 when t is outside that reach.
double spanGain(const SoundSpan& span, double t, double duckLevel) {
    if (t < span.start - duckLead || t > span.end + duckRelease) return 1;
    if (t < span.start) return (span.start - t) / duckLead * (1 - duckLevel) + duckLevel;
    if (t > span.end) return (t - span.end) / duckRelease * (1 - duckLevel) + duckLevel;
    return duckLevel;
}

// The largest peak from the bucket holding source second a to the one holding b, both included.
double largestPeak(const ClipPeaks& levels, double a, double b) {
    const double n = double(levels.peaks.size());
    const double first = std::max(0.0, levels.indexAt(a));
    const double last = std::min(n - 1, levels.indexAt(b));
    if (!(last >= first)) return 0;
    const auto from = levels.peaks.begin() + std::ptrdiff_t(first);
    const auto to = levels.peaks.begin() + std::ptrdiff_t(last) + 1;
    return *std::max_element(from, to);
}

void addClipSpans(const Clip& clip, const ClipPeaks& levels, std::vector<SoundSpan>& spans) {
    const double gain = linearGain(clip.gainDB);
    const double end = clip.start + clip.duration;
    bool open = false;
    double openedAt = 0;
    double u = clip.start;
    for (;;) {
        const double level = largestPeak(levels, clip.sourceTime(u), clip.sourceTime(u + step)) * gain;
        const bool loud = clip.fadeLevel(u) * level > loudLevel;
        if (loud && !open) {
            open = true;
            openedAt = u;
        } else if (!loud && open) {
            spans.push_back({openedAt, u});
            open = false;
        }
        if (!(u + step < end)) break;
        u += step;
    }
    if (open) spans.push_back({openedAt, end});
}

}  // namespace

std::vector<SoundSpan> LoudnessMeter::soundSpans(const Uuid& track, const Project& project,
                                                 const ClipPeaksLookup& levels) {
    std::vector<SoundSpan> spans;
    for (const Clip& clip : project.clips) {
        if (clip.trackID != track || clip.kind != ClipKind::audio) continue;
        if (!(clip.start < clip.start + clip.duration)) continue;
        const auto found = levels(clip);
        if (!found || found->peaks.empty() || !(found->peaksPerSecond > 0)) continue;
        addClipSpans(clip, *found, spans);
    }
    std::stable_sort(spans.begin(), spans.end(), [](const SoundSpan& a, const SoundSpan& b) { return a.start < b.start; });
    std::vector<SoundSpan> merged;
    for (const SoundSpan& span : spans) {
        if (!merged.empty() && span.start - merged.back().end < mergeGap)
            merged.back().end = std::max(merged.back().end, span.end);
        else
            merged.push_back(span);
    }
    return merged;
}

double linearGain(double dB) { return dB <= silentGainDB ? 0 : std::pow(10.0, dB / 20); }

double duckGain(const std::vector<SoundSpan>& spans, double t, double duckLevel) {
    double gain = 1;
    for (const SoundSpan& span : spans) gain = std::min(gain, spanGain(span, t, duckLevel));
    return gain;
}

double duckGain(const std::vector<SoundSpan>& spans, double t, double duckLevel, std::size_t& first) {
    while (first < spans.size() && spans[first].end + duckRelease < t) ++first;
    double gain = 1;
    for (std::size_t i = first; i < spans.size() && !(t < spans[i].start - duckLead); ++i)
        gain = std::min(gain, spanGain(spans[i], t, duckLevel));
    return gain;
}

}  // namespace lumivane
