// Tempo, beats, bar phase and energy: clicks, kick drums and drum loops read from files, silence, the
// length limits, and the cache file.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "analysis/AnalysisCache.h"
#include "analysis/MusicAnalysis.h"
#include "platform/av/MediaFile.h"
#include "platform/files/AtomicFile.h"
#include "support/BeatSignals.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {
namespace {

constexpr int rate = MusicAnalysis::sampleRate;

class MusicAnalysisTest : public MediaFixtureSuite {};

// The file's second its sound starts at, where the signal's 0 lies: a little after 0 in an MP3, whose
// decoder's delay the file leaves out.
double soundStart(const std::filesystem::path& file) {
    const auto probed = av::probeMediaFile(file.string());
    if (probed)
        for (const av::TrackInfo& track : probed->tracks)
            if (track.type == av::TrackType::audio) return track.range.start;
    ADD_FAILURE() << "no sound in " << file;
    return 0;
}

TEST_F(MusicAnalysisTest, ClickTrackAtOneHundredTwentyBeats) {
    // 30 ms bursts of 1.5 kHz every half second, for 30 seconds.
    const auto clicks = fixtures->get("clicks.wav", joined(lavfiInput("aevalsrc=if(lt(mod(t\\,0.5)\\,0.03)\\,sin(2*PI*1500*t)\\,0):s=44100:d=30"),
                                                           Arguments{"-c:a", "pcm_s16le"}))
                            .string();
    const auto analysis = MusicAnalysis::load(clicks);
    ASSERT_TRUE(analysis);
    EXPECT_NEAR(analysis->bpm, 120, 1);
    EXPECT_NEAR(analysis->duration, 30, 0.01);
    ASSERT_GE(analysis->beats.size(), 55u);
    for (std::size_t i = 0; i < analysis->beats.size(); ++i) {
        const double beat = analysis->beats[i];
        EXPECT_NEAR(beat, std::round(beat / 0.5) * 0.5, 0.03) << "beat " << i;
        if (i > 0) {
            EXPECT_NEAR(beat - analysis->beats[i - 1], 0.5, 0.02) << "beat " << i;
        }
    }
    ASSERT_EQ(analysis->energy.size(), analysis->beats.size());
    EXPECT_FLOAT_EQ(*std::max_element(analysis->energy.begin(), analysis->energy.end()), 1.0f);
    EXPECT_GE(analysis->barPhase, 0);
    EXPECT_LE(analysis->barPhase, 3);

    // Cached: the next load reads the file, which holds the same analysis.
    const auto cache = analysisCacheURL(clicks, "beat");
    EXPECT_TRUE(cache.filename().string().ends_with("-beat-v4.json"));
    EXPECT_EQ(MusicAnalysis::fromJson(readWholeFile(cache, 1 << 24).value()), analysis);
    std::ofstream(cache) << R"({"duration":1,"bpm":99,"beats":[],"barPhase":0,"energy":[]})";
    EXPECT_EQ(MusicAnalysis::load(clicks)->bpm, 99);  // the cache is trusted as it stands
    std::ofstream(cache) << R"({"duration":1,"bpm":"fast","beats":[],"barPhase":0,"energy":[]})";
    EXPECT_EQ(MusicAnalysis::load(clicks), analysis);  // a wrong shape counts as absent and is replaced
    EXPECT_EQ(MusicAnalysis::fromJson(readWholeFile(cache, 1 << 24).value()), analysis);
}

TEST_F(MusicAnalysisTest, TempoAndBeatsOfClicksKicksAndDrumLoops) {
    // The tempo is the music's, or half or twice it, to within 1 %; the beats lie on the music's beats
    // (or on its beats and off-beats, at twice the tempo), and none in the silence before or after it.
    const struct {
        BeatSignal signal;
        const char* file;
        double within = 0.07;  // how near a beat lies to the music's
    } rows[] = {
        {{BeatKind::clicks, 90, 0}, "clicks90.wav"},
        {{BeatKind::clicks, 120, 0}, "clicks120.wav"},
        {{BeatKind::clicks, 140, 0}, "clicks140.wav"},
        {{BeatKind::clicks, 174, 0}, "clicks174.wav"},
        {{BeatKind::clicks, 120, 0.25}, "clicks120-late.wav"},
        {{BeatKind::clicks, 100, 0.25}, "clicks100-late.m4a"},
        {{BeatKind::kick, 90, 0}, "kick90.wav"},
        {{BeatKind::kick, 140, 0}, "kick140.wav"},
        {{BeatKind::kick, 174, 0}, "kick174.wav"},
        {{BeatKind::kick, 128, 0.25}, "kick128-late.wav"},
        {{BeatKind::loop, 96, 0}, "loop96.wav"},
        {{BeatKind::loop, 110, 0}, "loop110.wav"},
        {{BeatKind::loop, 120, 0}, "loop120.m4a"},
        {{BeatKind::loop, 150, 0}, "loop150.wav"},
        {{BeatKind::loop, 120, 0.25}, "loop120-late.wav"},
        // A 9 s bed of beeps from 0.6 s on: the bar starts lie on beeps, not on their ends or before them.
        {{BeatKind::beeps, 100, 0.6, 9}, "bed100.wav", 0.02},
        {{BeatKind::beeps, 100, 0.6, 9}, "bed100.mp3", 0.02},
        // Fast straight beats with sixteenth hats, long enough to drift.
        {{BeatKind::rock, 140, 0, 90}, "rock140.m4a"},
        {{BeatKind::rock, 163, 0, 90}, "rock163.wav"},
        {{BeatKind::rock, 170, 0, 90}, "rock170.mp3"},
        {{BeatKind::rock, 176, 0, 90}, "rock176.wav"},
        {{BeatKind::rock, 180, 0, 90}, "rock180.wav"},
        // Swung (2:1) and triplet eighths, with the hat on the beat and without.
        {{BeatKind::swing, 100, 0, 30}, "swing100.wav"},
        {{BeatKind::swing, 166.7, 0, 30}, "swing167.m4a"},
        {{BeatKind::swungAnd, 150, 0, 30}, "swungand150.wav"},
        {{BeatKind::shuffle, 100, 0, 30}, "shuffle100.wav"},
        {{BeatKind::shuffle, 120, 0, 30}, "shuffle120.mp3"},
        {{BeatKind::shuffle, 145, 0, 30}, "shuffle145.wav"},
        {{BeatKind::shuffle, 160, 0, 30}, "shuffle160.m4a"},
        {{BeatKind::shuffle, 170, 0, 30}, "shuffle170.wav"},
        // One channel upside down: the mean of the two cancels.
        {{BeatKind::loop, 125, 0, 24, 0, true}, "loop125-inverted.wav"},
        {{BeatKind::loop, 125, 0, 24, 0, true}, "loop125-inverted.m4a"},
        // 22.5 s of music between 20 s of silence before and after.
        {{BeatKind::loop, 72.5, 20, 62.5, 20}, "loop72-in-silence.wav"},
    };
    for (const auto& row : rows) {
        const BeatSignal& signal = row.signal;
        SCOPED_TRACE(describe(signal) + ", " + row.file);
        const auto file = makeBeatFile(fixtures->folder(), row.file, signal);
        const auto analysis = MusicAnalysis::load(file.string());
        ASSERT_TRUE(analysis);
        const double ratio = analysis->bpm / signal.bpm;
        double octave = 0;
        for (double candidate : {0.5, 1.0, 2.0})
            if (std::abs(ratio / candidate - 1) <= 0.01) octave = candidate;
        if (octave == 0) {
            ADD_FAILURE() << "read " << analysis->bpm << " bpm";
            continue;
        }

        // Where the beats should lie at the octave read, in the file's seconds: the music's beats, or those
        // and its off-beats.
        const double start = soundStart(file);
        std::vector<double> truth;
        for (double beat : trueBeats(signal)) {
            truth.push_back(start + beat);
            if (octave == 2.0) truth.push_back(start + beat + 30 / signal.bpm);
        }
        const double expected = (musicEnd(signal) - signal.first) * signal.bpm * octave / 60;
        EXPECT_GE(static_cast<double>(analysis->beats.size()), 0.9 * expected);
        std::size_t onBeat = 0;
        double worst = 0;
        for (double beat : analysis->beats) {
            double nearest = 1e9;
            for (double t : truth) nearest = std::min(nearest, std::abs(beat - t));
            worst = std::max(worst, nearest);
            if (nearest <= row.within) ++onBeat;
        }
        EXPECT_GE(static_cast<double>(onBeat), 0.95 * static_cast<double>(analysis->beats.size()))
            << onBeat << " of " << analysis->beats.size() << " beats within " << row.within << " s, the worst " << worst
            << " s off; " << analysis->bpm << " bpm";
        ASSERT_FALSE(analysis->beats.empty());
        EXPECT_GE(analysis->beats.front(), start + signal.first - 0.07) << "a beat in the silence before the music";
        EXPECT_LE(analysis->beats.back(), start + musicEnd(signal) + 0.07) << "a beat in the silence after the music";
    }
}

TEST_F(MusicAnalysisTest, BeatsCountTheFilesSecondsWhenItsSoundStartsLate) {
    // The same clicks, their sound starting a quarter second into the file: the beats lie where the
    // clicks are, at 0.25 s past each half second of the file, from the cache as well.
    const auto clicks =
        fixtures->get("late-clicks.mov", joined(Arguments{"-itsoffset", "0.25"},
                                                lavfiInput("aevalsrc=if(lt(mod(t\\,0.5)\\,0.03)\\,sin(2*PI*1500*t)\\,0):s=44100:d=10"),
                                                Arguments{"-c:a", "pcm_s16le"}))
            .string();
    for (const char* pass : {"read", "cached"}) {
        SCOPED_TRACE(pass);
        const auto analysis = MusicAnalysis::load(clicks);
        ASSERT_TRUE(analysis);
        ASSERT_GE(analysis->beats.size(), 15u);
        for (std::size_t i = 0; i < analysis->beats.size(); ++i) {
            const double beat = analysis->beats[i];
            EXPECT_NEAR(beat, std::round((beat - 0.25) / 0.5) * 0.5 + 0.25, 0.03) << "beat " << i;
        }
    }
}

TEST_F(MusicAnalysisTest, SilenceAndLengthLimits) {
    const auto silence = analyzeMusic(std::vector<float>(7 * rate, 0.0f), rate);
    ASSERT_TRUE(silence);
    EXPECT_NEAR(silence->bpm, 70, 0.01);
    EXPECT_EQ(silence->barPhase, 0);
    ASSERT_GE(silence->beats.size(), 2u);
    EXPECT_NEAR(silence->beats[0], 512.0 / rate, 1e-9);
    for (float e : silence->energy) EXPECT_EQ(e, 0.0f);
    EXPECT_EQ(silence->energy.size(), silence->beats.size());
    EXPECT_DOUBLE_EQ(silence->duration, 7.0);

    EXPECT_FALSE(analyzeMusic(std::vector<float>(8192, 0.1f), rate));
    EXPECT_FALSE(analyzeMusic(std::vector<float>(132300, 0.1f), rate));
    EXPECT_TRUE(analyzeMusic(std::vector<float>(132301, 0.1f), rate));

    // Noise: beats never before the first frame's centre, energies as many as beats with a largest of 1.
    std::vector<float> noise(10 * rate);
    std::uint32_t seed = 1;
    for (float& s : noise) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    const auto noisy = analyzeMusic(noise, rate);
    ASSERT_TRUE(noisy);
    ASSERT_FALSE(noisy->beats.empty());
    EXPECT_GE(noisy->beats.front(), 512.0 / rate - 1e-12);
    EXPECT_TRUE(std::is_sorted(noisy->beats.begin(), noisy->beats.end()));
    EXPECT_EQ(noisy->energy.size(), noisy->beats.size());
    EXPECT_FLOAT_EQ(*std::max_element(noisy->energy.begin(), noisy->energy.end()), 1.0f);
}

TEST_F(MusicAnalysisTest, UnreadableAndTooShortFilesGiveNothing) {
    const auto missing = (fixtures->folder().path() / "missing.wav").string();
    EXPECT_FALSE(loadMonoSamples(missing, rate));
    EXPECT_FALSE(MusicAnalysis::load(missing));
    const auto shortTone = fixtures->get("short.wav", joined(sineInput(44100, 3), Arguments{"-c:a", "pcm_s16le"})).string();
    const auto samples = loadMonoSamples(shortTone, rate);
    ASSERT_TRUE(samples);
    EXPECT_NEAR(static_cast<double>(samples->size()), 3.0 * rate, 600);
    EXPECT_FALSE(MusicAnalysis::load(shortTone));
    EXPECT_FALSE(std::filesystem::exists(analysisCacheURL(shortTone, "beat")));
    const auto picture = fixtures->get("picture.mp4", joined(videoInput("testsrc2", 32, 32, 5, 1), h264Options(5))).string();
    EXPECT_FALSE(loadMonoSamples(picture, rate));  // no sound track

    MusicAnalysis bad;
    bad.bpm = std::nan("");
    EXPECT_FALSE(bad.toJson());
}

}  // namespace
}  // namespace lumivane::testsupport
