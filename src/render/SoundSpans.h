#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "model/Project.h"

namespace lumivane {

// A stretch of timeline seconds during which a track is heard.
struct SoundSpan {
    double start = 0;
    double end = 0;

    friend bool operator==(const SoundSpan&, const SoundSpan&) = default;
};

// The cached waveform levels of a clip's media, as the meters read them: the largest absolute sample
// of each 1 ÷ peaksPerSecond seconds of source (reversed for a reversed clip), level i covering the
// clip's source seconds from start + i ÷ peaksPerSecond (start: where the sound's first sample is heard,
// MediaStore::clipWaveformStart). The levels belong to whoever answered the look-up and must stay put
// while the caller reads them.
struct ClipPeaks {
    double peaksPerSecond = 200;
    std::span<const float> peaks;
    double start = 0;

    // The level index holding the clip's source second s (not held within the levels).
    double indexAt(double s) const { return std::trunc((s - start) * peaksPerSecond); }
};

// The levels of a clip's media, or none when the clip has no media or its waveform isn't made yet.
using ClipPeaksLookup = std::function<std::optional<ClipPeaks>(const Clip&)>;

class MediaStore;
// The look-up that reads the store's waveforms (MediaStore::clipWaveform). The store must outlive it and
// keep the waveforms while the levels are read. Main thread.
ClipPeaksLookup waveformPeaks(MediaStore& media);

namespace LoudnessMeter {

// When the audio clips of `track` sound, read from their waveforms in steps of 0.05 s of timeline
// time: a step is loud when its largest peak, times the clip's gain and fade level, is above 0.03.
// Spans of all clips are sorted by start and merged when less than 0.35 s apart. Clips without levels
// are skipped. Any thread (the look-up is called on the caller's thread).
std::vector<SoundSpan> soundSpans(const Uuid& track, const Project& project, const ClipPeaksLookup& levels);

}  // namespace LoudnessMeter

// The gain that sound spans of another track impose at timeline second t when ducking to
// `duckLevel` (linear, 0...1): the duck level inside a span, falling to it over the 0.15 s before a
// span and rising back over the 0.5 s after; the lowest of all spans near t, 1 when none is near.
// Any thread.
double duckGain(const std::vector<SoundSpan>& spans, double t, double duckLevel);
// The same for times that only grow, over spans sorted by start that keep clear of each other (as
// soundSpans gives them): spans from `first` on are read, and first moves past those ending too long
// before t to matter again. Start with first = 0.
double duckGain(const std::vector<SoundSpan>& spans, double t, double duckLevel, std::size_t& first);

// A level in decibels as a linear gain: 0 at −59.5 dB and below, else 10^(dB ÷ 20). Any thread.
double linearGain(double dB);

}  // namespace lumivane
