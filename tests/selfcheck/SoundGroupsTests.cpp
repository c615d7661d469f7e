// DUCK, LOUDNESS, PLACEMENT, AUDIO SCRUB and METERS: their verdicts and lines, and the groups run on
// the self-test's project over a small media folder.
#include <gtest/gtest.h>

#include <regex>

#include "support/EventLoop.h"
#include "SelfTestSamples.h"
#include "media/MediaStore.h"
#include "platform/TempFolder.h"
#include "selfcheck/SelfTestSetUp.h"
#include "selfcheck/groups/SoundGroups.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(LoudnessVerdict, TargetOrPeakLimitBothStrict) {
    struct Case {
        std::optional<LoudnessReading> measured;
        std::string line;
    };
    const Case cases[] = {
        {LoudnessReading{-14.4, -6}, "LOUDNESS OK lufs=-14.40 peak=-6.00"},    // within 0.6 LU
        {LoudnessReading{-15.0, -1.1}, "LOUDNESS OK lufs=-15.00 peak=-1.10"},  // stopped by the peak limit
        {LoudnessReading{-15.0, -3}, "LOUDNESS FAIL lufs=-15.00 peak=-3.00"},
        {LoudnessReading{-15.0, -1.3}, "LOUDNESS FAIL lufs=-15.00 peak=-1.30"},  // exactly -1.3 is not the limit
        {LoudnessReading{-14.61, -6}, "LOUDNESS FAIL lufs=-14.61 peak=-6.00"},  // 0.6 away or more is too far
        {LoudnessReading{-13.41, -6}, "LOUDNESS OK lufs=-13.41 peak=-6.00"},
        {std::nullopt, "LOUDNESS FAIL lufs=- peak=-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loudnessLine(c.measured), c.line);
        // The expected verdict is read from the expected line, so the line and the pass function
        // cannot drift apart unnoticed.
        EXPECT_EQ(loudnessPasses(c.measured), c.line.starts_with("LOUDNESS OK")) << c.line;
    }
}

// 3.125 is exact in binary and a tie, which rounds to the even digit and gives 3.12; 4.006 rounds
// up to 4.01.
TEST(DuckLine, SpansAsQuotedTextsWithTwoDecimals) {
    EXPECT_EQ(duckLine({}), "DUCK spans=[]");
    EXPECT_EQ(duckLine({{0, 2.5}, {3.125, 4.006}}), "DUCK spans=[\"0.00-2.50\", \"3.12-4.01\"]");
}

// Indexing audioTracks[1] relies on a default project having at least two audio tracks. The export
// settings take the target as given: none means the mix keeps its level, -14 is passed on
// unchanged.
TEST(DuckSettings, OnlyTheSecondTrackDucksUnderTheFirst) {
    Project base;
    const Project ducked = duckedUnderFirstTrack(base);
    EXPECT_EQ(ducked.audioTracks[1].duckUnder, base.audioTracks[0].id);
    EXPECT_EQ(ducked.audioTracks[1].duckDB, -18);
    EXPECT_FALSE(ducked.audioTracks[0].duckUnder);
    EXPECT_EQ(ducked.clips, base.clips);
    const ExportSettings asMixed = soundExportSettings(std::nullopt);
    EXPECT_EQ(asMixed.format, ExportSettings::Format::wav);
    EXPECT_FALSE(asMixed.loudness);
    EXPECT_FALSE(asMixed.rangeOnly);
    EXPECT_EQ(soundExportSettings(-14).loudness, -14);
}

TEST(Placement, EarliestFreeSlotOverTheVideoTracks) {
    EXPECT_TRUE(placementPasses());
    // The placement group works without media, so neither folder has to exist.
    CollectedRun collected("/nowhere", "/nowhere", SelfTestServices{});
    runPlacementGroup(collected.run);
    EXPECT_EQ(collected.lines, Lines{"PLACEMENT OK"});
    EXPECT_TRUE(collected.run.allPassed());
}

// Never ready and ready after exactly 100 pauses both return 100, so the count alone does not tell
// a caller whether the wait succeeded.
TEST(ScrubPoll, PausesOnlyWhileNotReadyAtMostAHundred) {
    struct Case {
        int readyAfter;  // pauses before ready turns true; -1 never
        int pauses;
    };
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{-1, 100}, Case{100, 100}}) {
        int taken = 0, asked = 0;
        const int pauses = pausesUntil(
            [&] {
                ++asked;
                return c.readyAfter >= 0 && taken >= c.readyAfter;
            },
            [&] { ++taken; }, 100);
        EXPECT_EQ(pauses, c.pauses) << c.readyAfter;
        EXPECT_EQ(taken, c.pauses);
        // This is an upper bound, so at the limit a poll may look once more after its last pause
        // or leave that look out.
        EXPECT_LE(asked, c.pauses + 1) << "the first look comes before any pause";
    }
}

// Values print in their shortest float form: 0.1f has to read 0.1, not the 0.10000000149 it
// becomes when widened to double. A peak of exactly 0.01 fails, and past the end only zero passes,
// so even 3e-05 counts as sound.
TEST(ScrubLine, ReadyLoudInsideSilentPastTheEnd) {
    EXPECT_EQ(scrubLine({true, 150, 0.25f, 0.0f}), "AUDIO SCRUB OK ready=true after=150ms peak=0.25 end=0.0");
    EXPECT_EQ(scrubLine({true, 0, 0.1f, 0.0f}), "AUDIO SCRUB OK ready=true after=0ms peak=0.1 end=0.0");
    EXPECT_EQ(scrubLine({false, 5000, 0.0f, 0.0f}), "AUDIO SCRUB FAIL ready=false after=5000ms peak=0.0 end=0.0");
    EXPECT_FALSE(scrubPasses({true, 0, 0.01f, 0.0f})) << "the peak must lie above 0.01";
    EXPECT_FALSE(scrubPasses({true, 0, 0.5f, 3.0e-5f})) << "any sound past the end fails";
    EXPECT_EQ(scrubLine({true, 0, 0.5f, 3.0e-5f}), "AUDIO SCRUB FAIL ready=true after=0ms peak=0.5 end=3e-05");
}

TEST(MetersLine, BothChecksNamed) {
    EXPECT_EQ(metersLine({true, true}), "METERS OK lit=true emptyOnStop=true");
    EXPECT_EQ(metersLine({false, true}), "METERS FAIL lit=false emptyOnStop=true");
}

// A project without sound lights nothing and is silent after the stop.
TEST(Meters, NothingLightsWithoutSound) {
    // With no clips the meters never light, yet emptyOnStop still holds, so the two checks are
    // independent.
    MediaStore media;
    const MeterChecks checks = measureMeters(Project{}, media);
    EXPECT_FALSE(checks.lit);
    EXPECT_TRUE(checks.emptyOnStop);
}

// Tests fill the media folder with putMedia first, then build the run and call setUpRun, because
// the project is made from the files found there. setUpRun returns void since the ASSERT macros
// need that.
class SoundGroups : public MediaFixtureSuite {
protected:
    // The self-test's project over a 6 s video with a tone and a 3 s tone, with every waveform made.
    void setUpRun(CollectedRun& collected) {
        setUpSelfTest(collected.run);
        ASSERT_FALSE(collected.run.earlyEnd());
        MediaStore& media = collected.run.media();
        const Project& project = collected.run.project;
        // Waveforms may not be there at the first look. The check returns at the first audio clip
        // without one, so later clips are asked only once the earlier ones are ready.
        ASSERT_TRUE(spinUntil([&] {
            for (const Clip& clip : project.clips)
                if (clip.kind == ClipKind::audio && !media.clipWaveform(clip)) return false;
            return true;
        }));
        // The set-up's own lines are dropped, so a test compares only what its groups print.
        collected.lines.clear();
    }

    static void putMedia(const TempFolder& media) {
        fs::copy_file(fixtures->get("a_main.mp4", joined(videoInput("testsrc2", 160, 90, 30, 6), sineInput(44100, 6),
                                                         h264Options(), aacOptions(), Arguments{"-shortest"})),
                      media / "a_main.mp4");
        fs::copy_file(fixtures->get("b_tone.wav", joined(sineInput(44100, 3, 220), Arguments{"-c:a", "pcm_s16le"})),
                      media / "b_tone.wav");
    }
};

TEST_F(SoundGroups, DuckAndLoudnessExportAndMeasure) {
    TempFolder media, out;
    putMedia(media);
    CollectedRun collected(media.path(), out.path(), SelfTestServices::forThisBuild());
    setUpRun(collected);
    runDuckGroup(collected.run);
    // The order of the two groups fixes the order of the expected lines. The loudness pattern
    // takes only -13 and -14 values, so a file stopped by its peak at -15.00 would pass the
    // verdict but not this test.
    runLoudnessGroup(collected.run);
    // The first track holds the video's sound from 0 s (faded in) to 3 s.
    expectLines(collected.lines, {"EXPORT OK ducked\\.wav", "DUCK spans=\\[\"0\\.\\d\\d-3\\.00\"\\]",
                                  "EXPORT OK loud_14\\.wav", "LOUDNESS OK lufs=-1[34]\\.\\d\\d peak=-\\d+\\.\\d\\d"});
    EXPECT_TRUE(collected.run.allPassed());
    EXPECT_TRUE(fs::exists(out / "ducked.wav"));
    // The written file is measured again here, apart from the reading the group printed.
    const auto measured = fileLoudness(out / "loud_14.wav");
    ASSERT_TRUE(measured);
    EXPECT_TRUE(loudnessPasses(measured));
    // The ducked copy keeps the levels as mixed, well below the target the second file was raised to.
    const auto ducked = fileLoudness(out / "ducked.wav");
    ASSERT_TRUE(ducked);
    EXPECT_LT(ducked->loudness, measured->loudness);
}

TEST_F(SoundGroups, ScrubAndMetersOnTheProject) {
    TempFolder media, out;
    putMedia(media);
    // Pauses of a second: the render is waited for however busy the machine is.
    SelfTestLimits limits;
    // The printed wait counts 50 ms for each pause however long it really lasts: three pauses of a
    // second show as 150ms, and the highest count, 100 pauses, as 5000ms.
    limits.scrubPause = std::chrono::seconds(1);
    CollectedRun collected(media.path(), out.path(), SelfTestServices{}, limits);
    setUpRun(collected);
    // This copy lets the last line check that the second audio track's gain is the same after both
    // groups.
    const Project before = collected.run.project;
    runAudioScrubGroup(collected.run);
    runMetersGroup(collected.run);
    expectLines(collected.lines, {"AUDIO SCRUB OK ready=true after=\\d+ms peak=0\\.\\d+ end=0\\.0",
                                  "METERS OK lit=true emptyOnStop=true"});
    std::smatch wait;
    // The match points into collected.lines[0], so that string must stay unchanged while wait is
    // read.
    ASSERT_TRUE(std::regex_search(collected.lines[0], wait, std::regex("after=(\\d+)ms")));
    EXPECT_EQ(std::stoi(wait[1]) % 50, 0) << "each pause counts 50 ms";
    EXPECT_LE(std::stoi(wait[1]), 5000);
    EXPECT_TRUE(collected.run.allPassed());
    EXPECT_EQ(collected.run.project.audioTracks[1].gainDB, before.audioTracks[1].gainDB);
}

// Three different failures must all give no value: a file that is not audio, a path that does not
// exist, and a valid video without an audio stream.
TEST_F(SoundGroups, NoMeasurementFromAFileWithoutSound) {
    TempFolder folder;
    putFile(folder / "loud_14.wav", "not a sound");
    EXPECT_FALSE(fileLoudness(folder / "loud_14.wav"));
    EXPECT_FALSE(fileLoudness(folder / "missing.wav"));
    const auto silent = makeMediaFile(folder, "picture.mp4", joined(videoInput("testsrc", 64, 36, 30, 1), h264Options()));
    EXPECT_FALSE(fileLoudness(silent));
}

}  // namespace
}  // namespace lumivane
