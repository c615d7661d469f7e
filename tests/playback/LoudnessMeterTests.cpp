#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <ebur128.h>
#include <gtest/gtest.h>

#include "playback/LoudnessMeter.h"
#include "playback/support/SoundFixtures.h"

namespace lumivane {
namespace {

constexpr int rate = 48000;

// Interleaved stereo at 48 kHz: `seconds` of a sine of `frequency` with these peak amplitudes.
std::vector<float> sine(double seconds, double left, double right, double frequency = 1000) {
    const auto frames = std::size_t(std::llround(seconds * rate));
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double s = std::sin(2 * std::numbers::pi * frequency * double(i) / rate);
        out[2 * i] = float(left * s);
        out[2 * i + 1] = float(right * s);
    }
    return out;
}

std::vector<float> then(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Fed in odd-sized buffers, so that sub-blocks straddle them.
std::optional<LoudnessReading> measure(const std::vector<float>& samples) {
    LoudnessMeter::Integrator integrator;
    for (std::size_t at = 0; at < samples.size(); at += 2 * 1013)
        integrator.add(samples.data() + at, std::min<std::size_t>(2 * 1013, samples.size() - at));
    return integrator.result();
}

// libebur128's integrated loudness of the same samples.
double reference(const std::vector<float>& samples) {
    ebur128_state* state = ebur128_init(2, rate, EBUR128_MODE_I);
    ebur128_add_frames_float(state, samples.data(), samples.size() / 2);
    double loudness = 0;
    ebur128_loudness_global(state, &loudness);
    ebur128_destroy(&state);
    return loudness;
}

TEST(Loudness, SineReadsItsReferenceLoudnessAndPeak) {
    struct Case {
        double left, right, lufs;
    };
    // A 1 kHz sine peaking at 0.1 (−20 dBFS) in one channel: −23.0 LUFS; in both: −20.0.
    for (const Case& c : {Case{0.1, 0, -23.0}, Case{0.1, 0.1, -20.0}}) {
        const auto samples = sine(5, c.left, c.right);
        const auto reading = measure(samples);
        ASSERT_TRUE(reading);
        EXPECT_NEAR(reading->loudness, c.lufs, 0.1);
        EXPECT_NEAR(reading->peak, -20.0, 0.01);
        EXPECT_NEAR(reading->loudness, reference(samples), 0.1);
    }
}

TEST(Loudness, AgreesWithLibebur128OnAVaryingProgramme) {
    // Noise and tones whose level moves over 40 dB, with pauses: both gates have work to do.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 1);
    std::vector<float> samples;
    const double levels[] = {0.3, 0.02, 0.0, 0.1, 0.005, 0.5, 0.0003, 0.2};
    for (double level : levels) {
        const auto tone = sine(1.5, level, level * 0.7, 440 + level * 1000);
        for (std::size_t i = 0; i < tone.size(); ++i) samples.push_back(float(tone[i] + level * 0.2 * noise(random)));
    }
    const auto reading = measure(samples);
    ASSERT_TRUE(reading);
    EXPECT_NEAR(reading->loudness, reference(samples), 0.1);
}

TEST(Loudness, NeedsFourHundredMillisecondsOfSound) {
    EXPECT_FALSE(measure(sine(0.39, 0.1, 0.1)));
    const auto single = measure(sine(0.4, 0.1, 0.1));  // one block of four sub-blocks
    ASSERT_TRUE(single);
    EXPECT_NEAR(single->loudness, -20.0, 0.3);
    // Digital silence passes no gate, and its peak is never reported.
    EXPECT_FALSE(measure(std::vector<float>(rate * 2 * 3, 0.0f)));
}

TEST(Loudness, QuietPassagesBelowTheRelativeGateDoNotLowerIt) {
    // 3 s at −20 LUFS, then 30 s around −60 LUFS: above the absolute gate, below the relative one, so
    // they count no more than digital silence would (which the absolute gate drops).
    const auto samples = then(sine(3, 0.1, 0.1), sine(30, 0.001, 0.001));
    const auto reading = measure(samples);
    const auto withSilence = measure(then(sine(3, 0.1, 0.1), std::vector<float>(30 * rate * 2, 0.0f)));
    ASSERT_TRUE(reading && withSilence);
    EXPECT_NEAR(reading->loudness, withSilence->loudness, 0.01);
    EXPECT_NEAR(reading->loudness, -20.0, 0.3);  // the blocks across the change still count
    EXPECT_NEAR(reading->loudness, reference(samples), 0.1);
}

TEST(Loudness, PeakIsTheLargestUnweightedSample) {
    // A full-scale square wave is weighted down by the filters, but its peak is 0 dBFS.
    std::vector<float> square(rate * 2);
    for (std::size_t i = 0; i < square.size() / 2; ++i) square[2 * i] = square[2 * i + 1] = (i / 240) % 2 ? 1.0f : -1.0f;
    const auto reading = measure(square);
    ASSERT_TRUE(reading);
    EXPECT_DOUBLE_EQ(reading->peak, 0);

    // An unpaired last value is not a sample.
    LoudnessMeter::Integrator integrator;
    const float odd[] = {0.1f, -0.2f, 0.9f};
    integrator.add(odd, 3);
    EXPECT_FLOAT_EQ(float(integrator.peak()), 0.2f);
}

// Waveform peaks at 200 per second.
struct ClipLevels : ::testing::Test {
    std::vector<float> peaks = std::vector<float>(2000, 0.002f);
    ClipPeaksLookup lookup = [this](const Clip&) { return std::optional<ClipPeaks>(ClipPeaks{200, peaks}); };
    Clip clip;
    ClipLevels() {
        clip.kind = ClipKind::audio;
        clip.sourceStart = 1;
        clip.duration = 0.5;
        clip.speed = 2;  // source 1 s to 2 s: peaks 200 to 399
    }
};

TEST_F(ClipLevels, OnlyPeaksAboveTheFloorInsideTheSourceRangeCount) {
    EXPECT_FALSE(LoudnessMeter::clipLevel(clip, lookup));  // all at or below 0.003
    EXPECT_NEAR(*LoudnessMeter::clipPeak(clip, lookup), 20 * std::log10(0.002), 1e-5);

    peaks[450] = 0.9f;  // outside the range
    peaks[250] = 0.5f;
    EXPECT_NEAR(*LoudnessMeter::clipLevel(clip, lookup), 10 * std::log10(0.25), 1e-6);
    EXPECT_NEAR(*LoudnessMeter::clipPeak(clip, lookup), 20 * std::log10(0.5), 1e-6);

    peaks[300] = 0.25f;  // the mean of the squares of the counted peaks
    EXPECT_NEAR(*LoudnessMeter::clipLevel(clip, lookup), 10 * std::log10((0.25 + 0.0625) / 2), 1e-6);
}

TEST_F(ClipLevels, NothingWithoutLevelsOrRange) {
    const ClipPeaksLookup none = [](const Clip&) { return std::optional<ClipPeaks>(); };
    EXPECT_FALSE(LoudnessMeter::clipLevel(clip, none));
    EXPECT_FALSE(LoudnessMeter::clipPeak(clip, none));
    clip.sourceStart = 50;  // past the end of the waveform
    EXPECT_FALSE(LoudnessMeter::clipLevel(clip, lookup));
    EXPECT_FALSE(LoudnessMeter::clipPeak(clip, lookup));
}

// The mix of a composition, measured through the composition reader.
class MixLoudness : public testsupport::SoundFixtureSuite {
protected:
    static std::filesystem::path tone() {
        return fixtures->get("tone-left.wav", testsupport::soundExpression("0.1*sin(2*PI*1000*t)|0", 6));
    }
};

TEST_F(MixLoudness, MeasuresTheMixAsItPlays) {
    av::Composition composition;
    const auto source = testsupport::soundSource(tone());
    testsupport::place(*composition.addTrack(av::TrackType::audio), source, 0, 5, 0, 5);
    const auto plain = LoudnessMeter::integratedLoudness(composition, nullptr);
    ASSERT_TRUE(plain);
    EXPECT_NEAR(plain->loudness, -23.0, 0.1);
    EXPECT_NEAR(plain->peak, -20.0, 0.05);

    // At half volume the mix is 6 dB quieter.
    av::AudioMix mix;
    mix.inputParameters.emplace_back(composition.tracks().front().trackID());
    mix.inputParameters.back().setVolume(0.5f, av::MediaTime{});
    const auto halved = LoudnessMeter::integratedLoudness(composition, &mix);
    ASSERT_TRUE(halved);
    EXPECT_NEAR(halved->loudness, -23.0 - 6.02, 0.1);
    EXPECT_NEAR(halved->peak, -26.02, 0.05);
}

TEST_F(MixLoudness, NothingWithoutSoundOrWhenItCannotBeRead) {
    av::Composition empty;
    empty.addTrack(av::TrackType::video);
    EXPECT_FALSE(LoudnessMeter::integratedLoudness(empty, nullptr));

    // A file gone since the composition was built: the reading fails, so there is no measurement.
    const auto copy = fixtures->folder() / "gone.wav";
    std::filesystem::copy_file(tone(), copy);
    av::Composition composition;
    testsupport::place(*composition.addTrack(av::TrackType::audio), testsupport::soundSource(copy), 0, 5, 0, 5);
    std::filesystem::remove(copy);
    EXPECT_FALSE(LoudnessMeter::integratedLoudness(composition, nullptr));
}

}  // namespace
}  // namespace lumivane
