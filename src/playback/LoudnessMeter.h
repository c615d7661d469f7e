#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "model/Clip.h"
#include "platform/av/AudioMix.h"
#include "platform/av/Composition.h"
#include "render/SoundSpans.h"

namespace lumivane {

struct BuiltTimeline;

// The integrated loudness of a whole mix (LUFS) and its sample peak (dBFS).
struct LoudnessReading {
    double loudness = 0;
    double peak = 0;

    friend bool operator==(const LoudnessReading&, const LoudnessReading&) = default;
};

// The program's level measurements. LoudnessMeter::soundSpans and duckGain, which the audio mix uses
// as well, are in render/SoundSpans.h.
namespace LoudnessMeter {

// One second-order section in transposed direct form II.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0;  // feed-forward
    double a1 = 0, a2 = 0;          // feedback (the leading one is 1)
    double z1 = 0, z2 = 0;          // state

    double process(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of the K-weighting at 48 kHz (the shelf, then the high-pass), with the coefficients
// tabulated for loudness measurement; the meter always reads at 48 kHz.
Biquad shelvingStage();
Biquad highPassStage();

// Integrated loudness measured while the sound streams past: stereo at 48 kHz, interleaved
// (left, right). Power is summed per 100 ms sub-block; the result gates 400 ms blocks that overlap by
// 75 %: absolutely at −70 LUFS, then relatively 10 LU below the loudness of what passed the first gate.
// The peak is the largest unweighted sample. One thread at a time.
class Integrator {
public:
    Integrator();
    // One buffer of samples; an unpaired last value is left out.
    void add(const float* samples, std::size_t count);
    // None for less than 400 ms of sound or sound that no block passes the gates with (silence).
    std::optional<LoudnessReading> result() const;
    // The largest unweighted sample so far (linear).
    double peak() const { return peak_; }

private:
    Biquad left1_, left2_, right1_, right2_;
    double sum_ = 0;
    int frames_ = 0;
    double peak_ = 0;
    std::vector<double> subBlocks_;
};

// The loudness and peak of the composition's whole sound as the mix plays it, read at 48 kHz stereo.
// None when the composition has no audio tracks, its sound can't be read, is shorter than 400 ms or
// stays below the gates. Blocks while it reads the whole mix; any thread.
std::optional<LoudnessReading> integratedLoudness(const av::Composition& composition, const av::AudioMix* mix);
// The same for a built timeline's composition and audio mix (none without a composition).
std::optional<LoudnessReading> integratedLoudness(const BuiltTimeline& timeline);

// The average level in dB of the clip's waveform peaks over its source range (peaks of 0.003 and
// below left out), or none without levels or with nothing above that. Any thread.
std::optional<double> clipLevel(const Clip& clip, const ClipPeaksLookup& levels);
// The largest waveform peak over the clip's source range in dB, or none. Any thread.
std::optional<double> clipPeak(const Clip& clip, const ClipPeaksLookup& levels);

}  // namespace LoudnessMeter

}  // namespace lumivane
