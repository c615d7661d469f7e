/*
 * Builds small compositions from generated WAV files, reads them through `CompositionAudioReader`
 * and checks the interleaved stereo samples that come out. The sources are chosen so that a sample
 * or a short window shows what happened to it: a constant shows level and edges, a slope shows
 * source time, a sine shows pitch and gaps. A reader takes a composition, an optional mix and an
 * optional time range, and is then read forward from its start. The last test leaves `readAll`
 * aside and calls `read` directly, to see failure and cancellation.
 */
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "playback/CompositionAudioReader.h"
#include "playback/support/SoundFixtures.h"

namespace lumivane {
namespace {

using testsupport::place;
using testsupport::readAll;
using testsupport::soundExpression;
using testsupport::soundSource;

// Several tests write frame numbers out, such as 24000 for 0.5 s, so they hold only while this is
// 48000.
constexpr int rate = CompositionAudioReader::sampleRate;

class CompositionSound : public testsupport::SoundFixtureSuite {
protected:
    // 0.25 in both channels.
    static av::CompositionSource level() { return soundSource(fixtures->get("level.wav", soundExpression("0.25|0.25", 3))); }
    // A rising line: 0.1 × t in both channels, so a sample tells its source time.
    static av::CompositionSource slope() { return soundSource(fixtures->get("slope.wav", soundExpression("0.1*t|0.1*t", 4))); }
    // A 1 kHz sine peaking at 0.1, left channel only.
    static av::CompositionSource tone() {
        return soundSource(fixtures->get("tone.wav", soundExpression("0.1*sin(2*PI*1000*t)|0", 6)));
    }
};

// Samples are interleaved, left then right, so frame 500 is at 1000 and 1001.
float left(const std::vector<float>& s, std::size_t frame) { return s[2 * frame]; }

// Positive-going zero crossings of the left channel per second, over frames [from, to).
double frequency(const std::vector<float>& s, std::size_t from, std::size_t to) {
    // Starts at `from + 1` because each step looks back one sample. Over one second a count of
    // 1000 is 1000 Hz. `to` must be greater than `from`, or the division fails.
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (left(s, i - 1) < 0 && left(s, i) >= 0) ++crossings;
    return crossings * double(rate) / double(to - from);
}

// Root mean square of the left channel over [from, to): a steady sine peaking at 0.1 gives about
// 0.0707.
double rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(left(s, i)) * left(s, i);
    return std::sqrt(sum / double(to - from));
}

TEST_F(CompositionSound, SegmentsLandSampleExactlyWithSilenceAround) {
    av::Composition composition;
    place(*composition.addTrack(av::TrackType::audio), level(), 0, 1, 0.5, 1);
    CompositionAudioReader reader(composition, nullptr, av::TimeRange{0, 2});
    // The length comes from the range, not from the sound, which ends at 1.5 s.
    EXPECT_EQ(reader.frameCount(), 2 * rate);
    const auto s = readAll(reader);
    ASSERT_EQ(s.size(), std::size_t(2 * rate * 2));
    EXPECT_FLOAT_EQ(s[2 * 23999], 0);
    EXPECT_FLOAT_EQ(s[2 * 24000], 0.25f);
    EXPECT_FLOAT_EQ(s[2 * 24000 + 1], 0.25f);
    EXPECT_FLOAT_EQ(s[2 * 71999], 0.25f);
    EXPECT_FLOAT_EQ(s[2 * 72000], 0);
    EXPECT_EQ(reader.position(), reader.frameCount());
}

TEST_F(CompositionSound, MonoMediaPlaysInBothChannelsAtFullLevel) {
    av::Composition composition;
    place(*composition.addTrack(av::TrackType::audio), soundSource(fixtures->get("mono.wav", soundExpression("0.25", 1))),
          0, 1, 0, 1);
    CompositionAudioReader reader(composition, nullptr);
    const auto s = readAll(reader);
    ASSERT_EQ(s.size(), std::size_t(rate * 2));
    EXPECT_FLOAT_EQ(s[1000], 0.25f);
    EXPECT_FLOAT_EQ(s[1001], 0.25f);
}

TEST_F(CompositionSound, TracksAreSummedAfterTheirVolumeAutomation) {
    av::Composition composition;
    av::CompositionTrack& faded = *composition.addTrack(av::TrackType::audio);
    av::CompositionTrack& plain = *composition.addTrack(av::TrackType::audio);
    place(faded, level(), 0, 2, 0, 2);
    place(plain, level(), 0, 2, 0, 2);
    av::AudioMix mix;
    // Only `faded` gets parameters, matched by track ID; `plain` has none and stays at full
    // volume. At 0.25 s the sum is 0.25 × 0.25 + 0.25 = 0.3125.
    mix.inputParameters.emplace_back(faded.trackID());
    mix.inputParameters.back().setVolumeRamp(0, 1, {av::MediaTime::fromSeconds(0), av::MediaTime::fromSeconds(1)});
    CompositionAudioReader reader(composition, &mix);
    const auto s = readAll(reader, 777);
    ASSERT_EQ(s.size(), std::size_t(2 * rate * 2));
    for (double t : {0.0, 0.25, 0.5, 0.999, 1.0, 1.5}) {
        const auto frame = std::size_t(t * rate);
        EXPECT_NEAR(left(s, frame), 0.25 * std::min(1.0, double(frame) / rate) + 0.25, 1e-5) << t;
    }
}

TEST_F(CompositionSound, ARangeStartsInsideASegment) {
    av::Composition composition;
    // Source 1–2 s of the slope plays at 0–1 s.
    place(*composition.addTrack(av::TrackType::audio), slope(), 1, 1, 0, 1);
    CompositionAudioReader reader(composition, nullptr, av::TimeRange{0.5, 0.25});
    const auto s = readAll(reader);
    ASSERT_EQ(s.size(), std::size_t(rate / 4 * 2));
    // 0.5 s into the composition is source second 1 + 0.5 = 1.5, hence 0.15; a reader that began
    // at the segment's start would give 0.1.
    EXPECT_NEAR(left(s, 0), 0.15, 1e-4);
    EXPECT_NEAR(left(s, rate / 4 - 1), 0.175, 1e-4);
}

TEST_F(CompositionSound, DoubleSpeedKeepsThePitchAndTheLength) {
    av::Composition composition;
    place(*composition.addTrack(av::TrackType::audio), tone(), 0, 4, 0, 2);
    CompositionAudioReader reader(composition, nullptr);
    const auto s = readAll(reader);
    ASSERT_EQ(s.size(), std::size_t(2 * rate * 2));
    // The middle second, frames 24000 to 72000, keeps clear of the edges of the stretched sound.
    EXPECT_NEAR(frequency(s, rate / 2, 3 * rate / 2), 1000, 20);  // not 2000
    EXPECT_NEAR(rms(s, rate / 2, 3 * rate / 2), 0.1 / std::sqrt(2.0), 0.002);  // the level is kept too
    for (std::size_t i = rate / 2; i < 3 * rate / 2; ++i) ASSERT_NEAR(s[2 * i + 1], 0, 1e-3);
}

TEST_F(CompositionSound, ASpeedRampPlaysThroughItsPiecesWithoutGaps) {
    // Contiguous pieces of one source at 1×, 1.5×, 2× and 0.5×: one stretch of sound.
    av::Composition composition;
    av::CompositionTrack& track = *composition.addTrack(av::TrackType::audio);
    place(track, tone(), 0, 0.5, 0, 0.5);
    place(track, tone(), 0.5, 0.75, 0.5, 0.5);
    place(track, tone(), 1.25, 1.0, 1.0, 0.5);
    place(track, tone(), 2.25, 0.25, 1.5, 0.5);
    CompositionAudioReader reader(composition, nullptr);
    const auto s = readAll(reader, 4096);
    ASSERT_EQ(s.size(), std::size_t(2 * rate * 2));
    // Back-to-back windows of 50 ms. The steady tone measures about 0.0707, so silence filling
    // more than half a window drops it below 0.05.
    for (std::size_t window = rate / 10; window + rate / 20 < 19 * rate / 10; window += rate / 20)
        EXPECT_GT(rms(s, window, window + rate / 20), 0.05) << double(window) / rate;
    EXPECT_NEAR(frequency(s, rate / 10, 19 * rate / 10), 1000, 20);
}

TEST_F(CompositionSound, MissingMediaFailsTheReadAndCancelStopsIt) {
    // A copy is deleted, so the `level.wav` that the other track plays stays in place.
    const auto copy = fixtures->folder() / "vanishing.wav";
    std::filesystem::copy_file(fixtures->get("level.wav", soundExpression("0.25|0.25", 3)), copy,
                               std::filesystem::copy_options::overwrite_existing);
    av::Composition composition;
    place(*composition.addTrack(av::TrackType::audio), level(), 0, 1, 0, 1);
    place(*composition.addTrack(av::TrackType::audio), soundSource(copy), 0, 1, 0.5, 1);
    std::filesystem::remove(copy);
    {
        CompositionAudioReader reader(composition, nullptr);
        std::vector<float> buffer(2 * rate);
        ASSERT_TRUE(reader.read(buffer.data(), rate / 4));  // before the missing file's segment
        // This read covers 0.25 s to 1.25 s and so reaches the missing file's segment at 0.5 s.
        EXPECT_FALSE(reader.read(buffer.data(), rate));
    }
    {
        CompositionAudioReader reader(composition, nullptr);
        std::vector<float> buffer(2 * 1000);
        ASSERT_TRUE(reader.read(buffer.data(), 1000));
        // The join makes sure the cancel is complete before the next read. That read would end at
        // frame 2000, far short of the missing file at 24000, so only the cancel can make it fail.
        std::thread([&] { reader.cancel(); }).join();
        const auto after = reader.read(buffer.data(), 1000);
        ASSERT_FALSE(after);
        EXPECT_EQ(after.error().kind, ErrorKind::cancelled);
    }
}

}  // namespace
}  // namespace lumivane
