/*
 * Measures loudness in two ways. For a whole mix, integratedLoudness() streams the sound from
 * CompositionAudioReader into an Integrator, which filters it, stores the power of each 100 ms and
 * applies the gates only when result() is called. For a single clip, clipLevel() and clipPeak()
 * decode nothing and work on the waveform peaks that the lookup supplies.
 */
#include "playback/LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "playback/CompositionAudioReader.h"
#include "render/BuiltTimeline.h"

namespace lumivane::LoudnessMeter {

namespace {

constexpr int subBlockFrames = 4800;     // 100 ms at 48 kHz
constexpr std::size_t blockSubBlocks = 4; // 400 ms gating blocks, overlapping by 75 %
constexpr double offset = -0.691;
constexpr double absoluteGate = -70;
constexpr double relativeGate = -10;
constexpr double floorPower = 1e-12;
constexpr double silentPeakDB = -120;
constexpr double quietPeak = 0.003;       // waveform peaks at or below don't count toward a clip's level
constexpr std::size_t readFrames = 4096;

// The floor keeps the logarithm finite: zero power gives about -120.7, well below the absolute
// gate.
double loudnessOf(double power) { return offset + 10 * std::log10(std::max(power, floorPower)); }

// Averages powers, not decibels. The values must not be empty, which result() checks before each
// call.
double mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// The clip's waveform peaks over its source range; empty when there are none.
std::span<const float> clipRange(const Clip& clip, const ClipPeaksLookup& levels) {
    const auto found = levels(clip);
    if (!found || found->peaks.empty()) return {};
    const double n = double(found->peaks.size());
    const double from = std::max(0.0, found->indexAt(clip.sourceStart));
    const double to = std::min(n, found->indexAt(clip.sourceStart + clip.sourceSpan()));
    // Also catches a clip whose source range lies outside the peaks. Below, start and length are
    // both cut to whole peaks, which can't run past the end: 2.6 to 5.4 gives peaks 2 and 3.
    if (!(from < to)) return {};
    return found->peaks.subspan(std::size_t(from), std::size_t(to - from));
}

}  // namespace

// Leaves low frequencies unchanged and raises high ones by about 4 dB. The values are b0, b1, b2,
// a1, a2; the state stays 0, so each call gives a fresh filter.
Biquad shelvingStage() {
    return Biquad{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
}

// The feed-forward values add up to 0, so a constant offset in the sound is removed.
Biquad highPassStage() { return Biquad{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621}; }

// Each channel has its own pair of filters because a filter's state depends on the samples it has
// seen.
Integrator::Integrator()
    : left1_(shelvingStage()), left2_(highPassStage()), right1_(shelvingStage()), right2_(highPassStage()) {}

void Integrator::add(const float* samples, std::size_t count) {
    const std::size_t frames = count / 2;
    // Local copies keep the filter state in registers through the loop.
    Biquad l1 = left1_, l2 = left2_, r1 = right1_, r2 = right2_;
    double sum = sum_;
    int counted = frames_;
    double peak = peak_;
    for (std::size_t i = 0; i < frames; ++i) {
        const double left = samples[2 * i];
        const double right = samples[2 * i + 1];
        const double yl = l2.process(l1.process(left));
        const double yr = r2.process(r1.process(right));
        peak = std::max({peak, std::abs(left), std::abs(right)});
        sum += yl * yl + yr * yr;
        // Sub-blocks needn't line up with buffers, since the sum and count carry over between
        // calls. With buffers of 4096 frames the first one closes 704 frames into the second
        // buffer.
        if (++counted == subBlockFrames) {
            subBlocks_.push_back(sum / subBlockFrames);
            sum = 0;
            counted = 0;
        }
    }
    left1_ = l1, left2_ = l2, right1_ = r1, right2_ = r2;
    sum_ = sum;
    frames_ = counted;
    peak_ = peak;
}

std::optional<LoudnessReading> Integrator::result() const {
    // Without this the unsigned subtraction below would wrap. Five sub-blocks give two blocks; a
    // sub-block still being filled isn't counted.
    if (subBlocks_.size() < blockSubBlocks) return std::nullopt;
    std::vector<double> blocks;
    blocks.reserve(subBlocks_.size() - blockSubBlocks + 1);
    for (std::size_t j = 0; j + blockSubBlocks <= subBlocks_.size(); ++j)
        blocks.push_back((subBlocks_[j] + subBlocks_[j + 1] + subBlocks_[j + 2] + subBlocks_[j + 3]) / 4);

    std::vector<double> loud;
    for (double z : blocks)
        if (loudnessOf(z) > absoluteGate) loud.push_back(z);
    if (loud.empty()) return std::nullopt;
    // With as many blocks at -20 as at -50, the mean power is about -23, the threshold -33, and
    // only the blocks at -20 remain, giving -20.
    const double threshold = loudnessOf(mean(loud)) + relativeGate;
    std::vector<double> kept;
    for (double z : loud)
        if (loudnessOf(z) > threshold) kept.push_back(z);
    if (kept.empty()) return std::nullopt;

    const double peakDB = peak_ > 0 ? 20 * std::log10(peak_) : silentPeakDB;
    return LoudnessReading{loudnessOf(mean(kept)), peakDB};
}

std::optional<LoudnessReading> integratedLoudness(const av::Composition& composition, const av::AudioMix* mix) {
    CompositionAudioReader reader(composition, mix);
    if (!reader.hasAudioTracks()) return std::nullopt;
    Integrator integrator;
    std::vector<float> buffer(readFrames * CompositionAudioReader::channelCount);
    for (;;) {
        auto got = reader.read(buffer.data(), readFrames);
        // A failure part way discards what was measured, so a loudness never stands for just the
        // beginning of the mix.
        if (!got) return std::nullopt;
        if (*got == 0) break;
        integrator.add(buffer.data(), *got * CompositionAudioReader::channelCount);
    }
    return integrator.result();
}

std::optional<LoudnessReading> integratedLoudness(const BuiltTimeline& timeline) {
    if (!timeline.composition) return std::nullopt;
    return integratedLoudness(*timeline.composition, timeline.audioMix.get());
}

std::optional<double> clipLevel(const Clip& clip, const ClipPeaksLookup& levels) {
    const std::span<const float> range = clipRange(clip, levels);
    double sum = 0;
    std::size_t count = 0;
    // Takes the mean square of the peaks that count. Peaks of 0.5, 0.5 and 0.001 give -6 dB; with
    // the quiet one included, pauses would pull the level down to about -7.8 dB.
    for (float p : range)
        if (p > quietPeak) {
            sum += double(p) * p;
            ++count;
        }
    if (count == 0) return std::nullopt;
    return 10 * std::log10(sum / double(count));
}

std::optional<double> clipPeak(const Clip& clip, const ClipPeaksLookup& levels) {
    const std::span<const float> range = clipRange(clip, levels);
    if (range.empty()) return std::nullopt;
    const double m = *std::max_element(range.begin(), range.end());
    // Peaks that are all zero have no level in decibels.
    if (!(m > 0)) return std::nullopt;
    return 20 * std::log10(m);
}

}  // namespace lumivane::LoudnessMeter
