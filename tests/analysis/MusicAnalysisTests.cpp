// Tempo, beats, bar phase and energy: a click track read from a file, silence, the length limits, and
// the cache file.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "analysis/AnalysisCache.h"
#include "analysis/MusicAnalysis.h"
#include "platform/files/AtomicFile.h"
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
    EXPECT_TRUE(cache.filename().string().ends_with("-beat-v2.json"));
    EXPECT_EQ(MusicAnalysis::fromJson(readWholeFile(cache, 1 << 24).value()), analysis);
    std::ofstream(cache) << R"({"duration":1,"bpm":99,"beats":[],"barPhase":0,"energy":[]})";
    EXPECT_EQ(MusicAnalysis::load(clicks)->bpm, 99);  // the cache is trusted as it stands
    std::ofstream(cache) << R"({"duration":1,"bpm":"fast","beats":[],"barPhase":0,"energy":[]})";
    EXPECT_EQ(MusicAnalysis::load(clicks), analysis);  // a wrong shape counts as absent and is replaced
    EXPECT_EQ(MusicAnalysis::fromJson(readWholeFile(cache, 1 << 24).value()), analysis);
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
