// Tempo, beats, bar phase and energy: clicks, kick drums and drum loops read from files, silence, the
// length limits, and the cache file.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "analysis/AnalysisCache.h"
#include "analysis/MusicAnalysis.h"
#include "platform/files/AtomicFile.h"
#include "support/BeatSignals.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {
namespace {

constexpr int rate = MusicAnalysis::sampleRate;

class MusicAnalysisTest : public MediaFixtureSuite {};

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
    EXPECT_TRUE(cache.filename().string().ends_with("-beat-v3.json"));
    EXPECT_EQ(MusicAnalysis::fromJson(readWholeFile(cache, 1 << 24).value()), analysis);
    std::ofstream(cache) << R"({"duration":1,"bpm":99,"beats":[],"barPhase":0,"energy":[]})";
    EXPECT_EQ(MusicAnalysis::load(clicks)->bpm, 99);  // the cache is trusted as it stands
    std::ofstream(cache) << R"({"duration":1,"bpm":"fast","beats":[],"barPhase":0,"energy":[]})";
    EXPECT_EQ(MusicAnalysis::load(clicks), analysis);  // a wrong shape counts as absent and is replaced
    EXPECT_EQ(MusicAnalysis::fromJson(readWholeFile(cache, 1 << 24).value()), analysis);
}

TEST_F(MusicAnalysisTest, TempoAndBeatsOfClicksKicksAndDrumLoops) {
    // The tempo is the music's, or half or twice it; the beats lie on the music's beats (or on its beats
    // and off-beats, at twice the tempo).
    const struct {
        BeatSignal signal;
        const char* file;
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
    };
    for (const auto& row : rows) {
        const BeatSignal& signal = row.signal;
        SCOPED_TRACE(describe(signal));
        const auto file = makeBeatFile(fixtures->folder(), row.file, signal);
        const auto analysis = MusicAnalysis::load(file.string());
        ASSERT_TRUE(analysis);
        const double ratio = analysis->bpm / signal.bpm;
        double octave = 0;
        for (double candidate : {0.5, 1.0, 2.0})
            if (std::abs(ratio / candidate - 1) <= 0.02) octave = candidate;
        if (octave == 0) {
            ADD_FAILURE() << "read " << analysis->bpm << " bpm";
            continue;
        }

        // Where the beats should lie at the octave read: the music's beats, or those and its off-beats.
        std::vector<double> truth = trueBeats(signal);
        if (octave == 2.0)
            for (double beat : trueBeats(signal)) truth.push_back(beat + 30 / signal.bpm);
        const double expected = (signal.seconds - signal.first) * signal.bpm * octave / 60;
        EXPECT_GE(static_cast<double>(analysis->beats.size()), 0.9 * expected);
        std::size_t onBeat = 0;
        double worst = 0;
        for (double beat : analysis->beats) {
            double nearest = 1e9;
            for (double t : truth) nearest = std::min(nearest, std::abs(beat - t));
            worst = std::max(worst, nearest);
            if (nearest <= 0.07) ++onBeat;
        }
        EXPECT_GE(static_cast<double>(onBeat), 0.95 * static_cast<double>(analysis->beats.size()))
            << onBeat << " of " << analysis->beats.size() << " beats within 70 ms, the worst " << worst << " s off; "
            << analysis->bpm << " bpm";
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
