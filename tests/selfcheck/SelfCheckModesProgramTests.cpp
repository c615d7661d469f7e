/*
 * Starts the built program in its format check, benchmark and import timing modes and judges it by
 * its printed lines, exit status and saved files. Media is generated into one temporary folder,
 * which is also the working folder, so that the bare file names in the arguments resolve there; a
 * second folder serves as the run's sandbox. Expected lines are regular expressions: fixed facts
 * are spelled out and measured values are left open.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "SelfTestSamples.h"
#include "TestPatternMedia.h"
#include "platform/TempFolder.h"
#include "platform/files/ProjectFile.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;

// The program's own modes, run as a person runs them: relative paths from the media's folder.
TEST(SelfCheckModesProgram, FormatCheckReadsRendersAndExportsTheTestPattern) {
    // The output folder "out" is given as a relative path, so it ends up inside the media folder
    // and not in the sandbox.
    TempFolder media, sandbox;
    makeMediaFile(media, "sdr_bars.mp4", testPattern(3));
    makeMediaFile(media, "tone.wav", joined(sineInput(44100, 1), Arguments{"-c:a", "pcm_s16le"}));

    const auto run =
        ProgramRun::of({"--format-check", "out", "sdr_bars.mp4", "tone.wav"}, sandbox.path(), media.path());
    // The matrix lines are pure arithmetic and are matched to the last digit. Each row adds up to
    // 1 within rounding, which keeps white white: 1.6605 - 0.5876 - 0.0728 = 1.0001. Import times
    // and colour differences vary by machine, so their patterns accept any digits.
    expectLines(run.lines, {
        "FORMAT matrix Rec\\.2020 to 709: 1\\.6605 -0\\.5876 -0\\.0728 \\| -0\\.1246 1\\.1329 -0\\.0083 \\| -0\\.0182 "
        "-0\\.1006 1\\.1187",
        "FORMAT matrix Apple Wide Gamut to 709: 1\\.7073 -0\\.5190 -0\\.1883 \\| -0\\.1250 1\\.3147 -0\\.1897 \\| "
        "-0\\.0436 -0\\.1912 1\\.2348",
        "FORMAT sdr_bars\\.mp4: imported in \\d+\\.\\d\\ds as video 192x108 30\\.000 fps 3\\.00s, audio aac  2ch "
        "44100Hz, colour standard",
        "FORMAT sdr_bars\\.mp4: playback worst off by \\d+  \\[.*\\]",
        "FORMAT sdr_bars\\.mp4: reversed worst off by \\d+  \\[.*\\]",
        "FORMAT sdr_bars\\.mp4: preview at 0\\.2s 192x108 worst off by \\d+  \\[.*\\]",
        "FORMAT sdr_bars\\.mp4: preview at 1\\.0s 192x108 worst off by \\d+  \\[.*\\]",
        "FORMAT sdr_bars\\.mp4: export \\(1\\.50s\\) worst off by \\d+  \\[.*\\]",
        "FORMAT tone\\.wav: imported in \\d+\\.\\d\\ds as audio 0x0 0\\.000 fps 1\\.00s, audio lpcm 1ch 44100Hz, "
        "colour standard",
        "FORMAT mixed timeline, sdr_bars: worst off by \\d+  \\[.*\\]",
    });
    EXPECT_EQ(run.exitStatus, 0);
    // Decoding, reversing, grabbing, exporting and placing on a larger timeline keep the colours within
    // a few levels.
    for (const std::string& line : run.lines) {
        // The patterns above accept a difference of any size; the limit is enforced here. Matrix
        // and import lines carry no such figure and are passed over.
        if (line.find("worst off by") != std::string::npos) {
            EXPECT_LE(worstOffIn(line), 4) << line;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(media / "out" / "sdr_bars.mp4"));
    const auto saved = readProjectFile(media / "out" / "formats.lumi");
    ASSERT_TRUE(saved) << saved.error().message;
    // Both files are in the saved project as media, yet it holds a single clip.
    EXPECT_EQ(saved->assets.size(), 2u);
    EXPECT_EQ(saved->clips.size(), 1u);
}

TEST(SelfCheckModesProgram, BenchmarksReportAndEndWithStatusZero) {
    TempFolder media, sandbox;
    // One second at 30 frames a second makes the 30 frames that both report lines count, and the
    // clip's own rate is the "needs 30" figure.
    makeMediaFile(media, "f.mp4", joined(videoInput("testsrc2", 160, 90, 30, 1), h264Options()));

    const auto files = ProgramRun::of({"--bench-files", "f.mp4"}, sandbox.path(), media.path());
    // The speed reached is matched but not judged, so a slow machine does not fail the test.
    expectLines(files.lines, {
        "BENCH f \\(standard, 160x90 30fps\\) alone: 30 frames at 160x90 in \\d+\\.\\d\\ds = \\d+ fps \\(needs 30\\)",
        "BENCH f \\(standard, 160x90 30fps\\) with a picture-in-picture copy: 30 frames at 160x90 in .*",
    });
    EXPECT_EQ(files.exitStatus, 0);

    // Without files the switch still selects its mode, which then prints nothing and counts as a
    // success.
    const auto none = ProgramRun::of({"--reverse-bench"}, sandbox.path(), media.path());
    EXPECT_TRUE(none.lines.empty()) << ::testing::PrintToString(none.lines);
    EXPECT_EQ(none.exitStatus, 0);

    // The folder holds just the small 160x90 clip, so the benchmark says what it needs and still
    // ends with status 0.
    const auto empty = ProgramRun::of({"--bench", "."}, sandbox.path(), media.path());
    expectLines(empty.lines, {"BENCH needs a 4K60 and a 4K30 clip"});
    EXPECT_EQ(empty.exitStatus, 0);
}

// A mode's lines on standard error are its own: a file that is no media at all adds no line of the
// media store's to the format check, and none about a conversion to the import timing check.
TEST(SelfCheckModesProgram, AFileThatIsNoMediaAddsNoStrayLines) {
    TempFolder media, sandbox;
    putFile(media / "notes.txt", "not a movie");
    // The import timing check opens a document first, so a valid empty project has to be on disk
    // before the program starts.
    ASSERT_TRUE(writeProjectFile(media / "empty.lumi", Project{}, SavedDocument::Style::document).ok());
    struct Case {
        const char* what;
        std::function<ProgramRun()> run;
        std::function<bool(const std::string&)> allowed;
    };
    // The lambdas refer to the folders by reference and are called in the loop below, while both
    // folders still exist.
    const Case cases[] = {
        {"the format check",
         [&] { return ProgramRun::of({"--format-check", "out", "notes.txt"}, sandbox.path(), media.path()); },
         [](const std::string& line) { return line.starts_with("FORMAT "); }},
        // It goes on running; the media store's line says the import has ended.
        {"the import timing check",
         [&] {
             return ProgramRun::until("Not imported: ", {"--open", "empty.lumi", "--import-test", "notes.txt"},
                                      sandbox.path(), media.path());
         },
         [](const std::string& line) { return !line.starts_with("IMPORT"); }},
    };
    for (const Case& c : cases) {
        const ProgramRun run = c.run();
        // A run that printed nothing would pass the loop over its lines without a single check, so
        // some output is required first.
        EXPECT_FALSE(run.lines.empty()) << c.what;
        for (const std::string& line : run.lines) EXPECT_TRUE(c.allowed(line)) << c.what << ": " << line;
    }
}

}  // namespace
}  // namespace lumivane
