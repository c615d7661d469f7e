#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "TimelineTestSupport.h"
#include "render/TimelineAudio.h"
#include "support/Clips.h"

namespace lumivane {
namespace {

using av::MediaTime;
using av::MediaTimeRange;
using av::VolumeRamp;

MediaTime at(double seconds) { return MediaTime::fromSeconds(seconds); }

struct Ramp {
    double start, end;  // seconds
    float from, to;
};

std::vector<Ramp> ramps(const av::AudioMixInputParameters& input) {
    std::vector<Ramp> out;
    for (const VolumeRamp& r : input.volumeRamps())
        out.push_back({r.range.start.seconds(), r.range.end().seconds(), r.startVolume, r.endVolume});
    return out;
}

TEST(AudioLevels, DecibelsBecomeLinearGainsWithASilenceFloor) {
    const std::pair<double, double> table[] = {{0, 1}, {-6, 0.501187}, {6, 1.995262}, {-59, 0.001122},
                                               {-59.5, 0}, {-60, 0}};
    for (auto [dB, gain] : table) EXPECT_NEAR(linearGain(dB), gain, 1e-6) << dB;
}

TEST(AudioLevels, FadeRampsFollowEachCurve) {
    struct Case {
        std::optional<FadeCurve> curve;
        bool fadeIn;
        std::size_t count;
        float firstTo;  // end of the first ramp, as a share of v
        float middle;   // volume where ramp 8 of 16 begins (or halfway along one ramp)
    };
    const float v = 0.8f;
    const double sixteenth = 1.0 / 16;
    const Case cases[] = {
        {std::nullopt, true, 1, 1.0f, 0.5f},
        {FadeCurve::linear, false, 1, 0.0f, 0.5f},
        {FadeCurve::easeIn, true, 16, float(std::pow(sixteenth, 3)), 0.125f},
        {FadeCurve::easeOut, true, 16, float(1 - std::pow(1 - sixteenth, 3)), 0.875f},
        {FadeCurve::smooth, true, 16, float(sixteenth * sixteenth * (3 - 2 * sixteenth)), 0.5f},
        {FadeCurve::easeIn, false, 16, float(std::pow(1 - sixteenth, 3)), 0.125f},
    };
    for (const Case& c : cases) {
        av::AudioMixInputParameters input(1);
        fadeRamp(input, at(2), at(1.5), v, c.curve, c.fadeIn);
        const auto got = ramps(input);
        ASSERT_EQ(got.size(), c.count);
        // The ramps tile the fade exactly.
        EXPECT_DOUBLE_EQ(got.front().start, 2);
        EXPECT_DOUBLE_EQ(got.back().end, 3.5);
        for (std::size_t i = 1; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i].start, got[i - 1].end);

        EXPECT_FLOAT_EQ(got.front().from, c.fadeIn ? 0.0f : v);
        EXPECT_FLOAT_EQ(got.front().to, c.firstTo * v);
        EXPECT_FLOAT_EQ(got.back().to, c.fadeIn ? v : 0.0f);
        EXPECT_NEAR(input.volumeAt(2.75), c.middle * v, 1e-6);
    }
}

TEST(AudioLevels, ClipFadesAreHeldInsideTheClip) {
    struct Case {
        double duration, fadeIn, fadeOut;
        std::vector<Ramp> expected;
    };
    const float v = 0.5f;
    const Case cases[] = {
        // No fades: one volume point at the start, nothing else.
        {4, 0, 0, {{1, 1, v, v}}},
        // A 1 s fade in on a 0.5 s clip lasts 0.5 s; no fade out.
        {0.5, 1, 0, {{1, 1.5, 0, v}}},
        // 2 s fades in and out on a 3 s clip: the fade out keeps what the fade in left (1 s).
        {3, 2, 2, {{1, 3, 0, v}, {3, 4, v, 0}}},
        // Only a fade out: the clip starts at v.
        {3, 0, 1, {{1, 1, v, v}, {3, 4, v, 0}}},
    };
    for (const Case& c : cases) {
        Clip clip;
        clip.start = 1;
        clip.duration = c.duration;
        clip.fadeIn = c.fadeIn;
        clip.fadeOut = c.fadeOut;
        av::AudioMixInputParameters input(1);
        clipVolumeAutomation(input, clip, v, {}, 1);
        const auto got = ramps(input);
        ASSERT_EQ(got.size(), c.expected.size()) << c.duration;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].start, c.expected[i].start, 1e-9);
            EXPECT_NEAR(got[i].end, c.expected[i].end, 1e-9);
            EXPECT_FLOAT_EQ(got[i].from, c.expected[i].from);
            EXPECT_FLOAT_EQ(got[i].to, c.expected[i].to);
        }
    }
}

TEST(AudioLevels, DuckingSamplesEveryFiftyMillisecondsToTheDuckDepth) {
    Clip clip;
    clip.start = 8;
    clip.duration = 6;
    clip.fadeOut = 1;
    const float v = 0.9f;
    const double duckLevel = linearGain(-12);  // 0.251
    av::AudioMixInputParameters input(1);
    clipVolumeAutomation(input, clip, v, {{10, 12}}, duckLevel);
    const auto got = ramps(input);
    ASSERT_EQ(got.size(), 120u);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].start, 8 + 0.05 * double(i), 1e-4);
        EXPECT_NEAR(got[i].end - got[i].start, 0.05, 1e-4);
    }
    EXPECT_FLOAT_EQ(input.volumeAt(9), v);                      // before the duck
    EXPECT_NEAR(input.volumeAt(11), 0.251 * v, 1e-3);           // inside the span
    EXPECT_NEAR(input.volumeAt(9.925), 0.6256 * v, 1e-3);       // halfway down
    EXPECT_FLOAT_EQ(input.volumeAt(12.6), v);                   // recovered
    EXPECT_NEAR(input.volumeAt(13.5), 0.5 * v, 1e-3);           // and the fade out still applies
}

// A project with two audio tracks and a stand-in for the media store and the composition build.
struct SoundSideTest : ::testing::Test {
    Project project;
    Uuid a1 = project.audioTracks[0].id;
    Uuid a2 = project.audioTracks[1].id;
    Uuid asset = Uuid::random();
    bool reversedReady = false;
    bool levelsReady = true;
    std::vector<std::string> signature;
    std::vector<float> loud = std::vector<float>(200 * 30, 0.0f);
    av::Composition composition;

    SoundSideTest() {
        MediaAsset media;
        media.id = asset;
        media.kind = MediaKind::audio;
        media.endSecond = 20;
        media.hasAudio = true;
        project.assets.push_back(media);
    }

    SoundSource source(double length) const {
        auto [file, track] = testsupport::soundFile("/media/sound.wav", length);
        return SoundSource{{file, track}, {0, length}};
    }

    TimelineAudio::Hooks hooks() {
        TimelineAudio::Hooks h;
        h.sound = [this](const Uuid& id) { return id == asset ? std::optional(source(20)) : std::nullopt; };
        h.reversedSound = [this](const Uuid&) { return reversedReady ? std::optional(source(20.5)) : std::nullopt; };
        h.levels = [this](const Clip&) {
            return levelsReady ? std::optional<ClipPeaks>(ClipPeaks{200, loud}) : std::nullopt;
        };
        // Constant speed only; a clip may not start before the write position.
        h.insertClip = [](const Clip& clip, const SoundSource& from, av::CompositionTrack& track, MediaTime& write) {
            const MediaTime start = at(clip.start), end = at(clip.start + clip.duration);
            if (start < write) return false;
            const MediaTimeRange range{at(clip.sourceStart), at(clip.duration * clip.speed)};
            if (!track.insertTimeRange(range, from.media, start)) return false;
            track.scaleTimeRange({start, range.duration}, end - start);
            write = end;
            return true;
        };
        h.hashTrack = [this](const Uuid& id) { signature.push_back(id == a1 ? "A1" : "A2"); };
        h.hashInteger = [this](std::int64_t n) { signature.push_back(std::to_string(n)); };
        h.hashClip = [this](const Clip& c) { signature.push_back("clip@" + std::to_string(c.sourceStart)); };
        return h;
    }

    Clip& add(const Uuid& track, double start, double duration) {
        return testsupport::addClip(project, track, ClipKind::audio, start, duration, asset);
    }

    TimelineAudio build(bool live) { return TimelineAudio::build(project, live, composition, hooks()); }
};

TEST_F(SoundSideTest, ClipVolumeIsClipGainTimesTrackGain) {
    project.audioTracks.edit(0).gainDB = -6;
    add(a1, 0, 2);
    add(a2, 0, 2).gainDB = -60;
    const TimelineAudio audio = build(false);
    ASSERT_EQ(audio.inputs.size(), 2u);
    EXPECT_NEAR(audio.inputs[0].volumeAt(1), 0.501, 1e-3);
    EXPECT_FLOAT_EQ(audio.inputs[1].volumeAt(1), 0);
    EXPECT_EQ(audio.audioTracks.at(a1), audio.inputs[0].trackID());
    ASSERT_TRUE(audio.mix());
    EXPECT_EQ(audio.mix()->inputParameters.size(), 2u);
}

TEST_F(SoundSideTest, MuteAndSoloLeaveTracksOutOnlyWhenNotLive) {
    add(a1, 0, 2);
    add(a2, 0, 2);
    project.audioTracks.edit(0).muted = true;
    {
        const TimelineAudio audio = build(false);
        EXPECT_FALSE(audio.audioTracks.count(a1));
        EXPECT_TRUE(audio.audioTracks.count(a2));
        EXPECT_EQ(signature.front(), "A2");
    }
    {
        // Live: both are there at full level; the sound stream mutes later.
        const TimelineAudio audio = build(true);
        EXPECT_TRUE(audio.audioTracks.count(a1) && audio.audioTracks.count(a2));
        EXPECT_FLOAT_EQ(audio.inputs[0].volumeAt(1), 1);
    }
    project.audioTracks.edit(0).muted = false;
    project.audioTracks.edit(0).solo = true;
    const TimelineAudio soloed = build(false);
    EXPECT_TRUE(soloed.audioTracks.count(a1));
    EXPECT_FALSE(soloed.audioTracks.count(a2));
}

TEST_F(SoundSideTest, ClipsThatCannotSoundStaySilent) {
    add(a1, 0, 2).speed = 40;
    Clip& ramped = add(a1, 3, 2);
    ramped.ramp = SpeedRamp{0, 0.5, 1, 1.5, 0.02, 1};
    add(a1, 6, 2).assetID = Uuid::random();  // not opened
    Clip& overlapping = add(a2, 0, 2);
    add(a2, 1, 2);  // starts before the first one ends: refused
    overlapping.gainDB = 0;

    const TimelineAudio audio = build(false);
    // A1 got no clip in, so it has no composition track, input or entry.
    EXPECT_FALSE(audio.audioTracks.count(a1));
    ASSERT_EQ(audio.inputs.size(), 1u);
    EXPECT_EQ(composition.tracks().size(), 1u);
    EXPECT_EQ(composition.tracks().front().segments().size(), 1u);
    EXPECT_EQ(signature, (std::vector<std::string>{"A1", "A2", "clip@0.000000"}));

    project.clips = {};
    EXPECT_FALSE(build(false).mix());
}

TEST_F(SoundSideTest, ReversedSoundWaitsForItsFileThenPlaysShifted) {
    Clip& clip = add(a1, 0, 2);
    clip.reversed = true;
    clip.sourceStart = 3;
    TimelineAudio audio = build(false);
    EXPECT_FALSE(audio.hasAudio());
    EXPECT_EQ(signature, (std::vector<std::string>{"A1", "-1", "A2"}));

    signature.clear();
    reversedReady = true;  // the reversed file is 0.5 s longer than the asset
    audio = build(false);
    EXPECT_TRUE(audio.hasAudio());
    EXPECT_EQ(signature, (std::vector<std::string>{"A1", "-2", "clip@3.500000", "A2"}));
}

TEST_F(SoundSideTest, ATrackDucksUnderAnAudibleTrack) {
    // A2 sounds from 10 s to 12 s; A1 ducks 12 dB under it.
    std::fill(loud.begin() + 10 * 200, loud.begin() + 12 * 200, 0.5f);
    add(a2, 0, 20);
    add(a1, 8, 6);
    project.audioTracks.edit(0).duckUnder = a2;
    project.audioTracks.edit(0).duckDB = -12;
    TimelineAudio audio = build(false);
    const std::int32_t duckedTrack = audio.audioTracks.at(a1);
    const std::optional<av::AudioMix> mix = audio.mix();
    ASSERT_TRUE(mix);
    const av::AudioMixInputParameters* ducked = mix->parameters(duckedTrack);
    ASSERT_TRUE(ducked);
    EXPECT_NEAR(ducked->volumeAt(11), 0.251, 1e-3);
    EXPECT_FLOAT_EQ(ducked->volumeAt(9), 1);
    EXPECT_EQ(ducked->volumeRamps().size(), 120u);

    // Muting the track it ducks under lifts the ducking, in live builds too.
    project.audioTracks.edit(1).muted = true;
    audio = build(true);
    EXPECT_FLOAT_EQ(audio.inputs.at(0).volumeAt(11), 1);
    EXPECT_EQ(audio.inputs.at(0).trackID(), audio.audioTracks.at(a1));
}

TEST_F(SoundSideTest, TheDuckSpansAreInTheSignature) {
    // Without the waveform of the sound it ducks under, a track is not ducked; once the waveform is
    // there the same project builds other sound, and the signature must say so.
    std::fill(loud.begin() + 10 * 200, loud.begin() + 12 * 200, 0.5f);
    add(a2, 0, 20);
    add(a1, 8, 6);
    project.audioTracks.edit(0).duckUnder = a2;
    levelsReady = false;
    build(false);
    const std::vector<std::string> before = signature;
    EXPECT_EQ(before, (std::vector<std::string>{"A1", "0", "clip@0.000000", "A2", "clip@0.000000"}));

    signature.clear();
    levelsReady = true;
    const TimelineAudio audio = build(false);
    EXPECT_EQ(signature, (std::vector<std::string>{"A1", "1", "9950000", "12000000", "clip@0.000000", "A2",
                                                   "clip@0.000000"}));
    EXPECT_NEAR(audio.inputs.at(0).volumeAt(11), 0.251, 1e-3);
}

TEST(AudioMixVolumes, BlockEvaluationMatchesPointEvaluation) {
    av::AudioMixInputParameters input(3);
    input.setVolume(0.5f, at(1));
    input.setVolumeRamp(0.5f, 1.0f, {at(2), at(0.5)});
    input.setVolumeRamp(1.0f, 0.0f, {at(2.5), at(0.25)});
    input.setVolume(0.25f, at(3));
    std::vector<float> block(48000 * 4);
    input.volumes(0.0, 48000, block.data(), block.size());
    for (std::size_t i = 0; i < block.size(); i += 97) EXPECT_FLOAT_EQ(block[i], input.volumeAt(double(i) / 48000)) << i;
    EXPECT_FLOAT_EQ(input.volumeAt(0.5), 1);      // before the first point
    EXPECT_FLOAT_EQ(input.volumeAt(1.5), 0.5f);   // held after a point
    EXPECT_FLOAT_EQ(input.volumeAt(2.25), 0.75f); // along a ramp
    EXPECT_FLOAT_EQ(input.volumeAt(2.8), 0);      // held after a ramp
}

}  // namespace
}  // namespace lumivane
