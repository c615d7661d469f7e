/*
 * Runs the self-check benchmarks on small generated clips and compares the text lines they print
 * with regular expressions, so measured times may vary while frame counts, sizes and target rates
 * may not. A test hands a benchmark its inputs and a sink from into(); the benchmark adds lines to
 * a local list through it, and expectLines judges the list afterwards. The last test needs no
 * media and inspects the projects that benchmarkProject builds.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SelfTestSamples.h"
#include "platform/TempFolder.h"
#include "selfcheck/bench/FileBenchmark.h"
#include "selfcheck/bench/PlaybackBenchmark.h"
#include "selfcheck/bench/ReverseBenchmark.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Lines = std::vector<std::string>;

// The sink keeps a reference to the list, so the list must outlive it. The view becomes an owned
// string at once, since the caller's buffer may be gone when the lines are compared.
SelfTestLineSink into(Lines& lines) {
    return [&lines](std::string_view line) { lines.emplace_back(line); };
}

class BenchLines : public MediaFixtureSuite {
protected:
    static const std::filesystem::path& video(const std::string& name, int rate, double seconds, bool sound,
                                              int width = 160, int height = 90) {
        const Arguments picture = videoInput("testsrc2", width, height, rate, seconds);
        // Picture and tone are asked for at the same length, and -shortest ends the output with
        // the shorter stream, so the sound can't stretch the clip.
        return fixtures->get(name, sound ? joined(picture, sineInput(44100, seconds), h264Options(), aacOptions(),
                                                  Arguments{"-shortest"})
                                         : joined(picture, h264Options()));
    }
};

TEST_F(BenchLines, FileBenchmarkReadsEachFileAloneThenWithACopy) {
    const auto clip = video("clip.mp4", 30, 2, false);
    TempFolder other;
    putFile(other / "notes.txt", "not a movie");
    const auto portrait = video("portrait.mp4", 25, 1, false, 128, 224);
    Lines lines;
    // The text file stands between the two clips, so the last two patterns also prove that a
    // failed open doesn't end the run. Frame counts are rate times length: 30 x 2 = 60 and 25 x 1
    // = 25.
    runFileBenchmark({clip, other / "notes.txt", portrait}, into(lines));
    expectLines(lines, {
        "BENCH clip \\(standard, 160x90 30fps\\) alone: 60 frames at 160x90 in \\d+\\.\\d\\ds = \\d+ fps "
        "\\(needs 30\\)",
        "BENCH clip \\(standard, 160x90 30fps\\) with a picture-in-picture copy: 60 frames at 160x90 in .* "
        "\\(needs 30\\)",
        "BENCH can't open notes\\.txt",
        "BENCH portrait \\(standard, 128x224 25fps\\) alone: 25 frames at 128x224 in .* \\(needs 25\\)",
        "BENCH portrait \\(standard, 128x224 25fps\\) with a picture-in-picture copy: 25 frames at 128x224 .*",
    });
}

TEST_F(BenchLines, ReverseBenchmarkTimesTheSoundThenTheFramesBackwards) {
    const auto clip = video("ten.mp4", 30, 10, true);
    const auto slow = video("slow.mp4", 12, 2, false);
    const auto tone = fixtures->get("tone.wav", joined(sineInput(44100, 1), Arguments{"-c:a", "pcm_s16le"}));
    Lines lines;
    // The ten-second clip holds about 300 frames, but 180 are expected, which is 6 s at 30 fps.
    // The two-second clip is covered whole: 2 x 24 = 48 requests. It has no sound and so gets no
    // sound line, while the tone gets no picture lines.
    reverseBench({clip, slow, tone, fixtures->folder() / "gone.mp4"}, into(lines));
    expectLines(lines, {
        "RBENCH ten\\.mp4 10\\.0s long: sound reversed in \\d+\\.\\d\\ds \\(ready=yes\\)",
        "RBENCH ten\\.mp4 backwards at 1920 px: 180/180 frames, \\d+ fps \\(needs 30\\)",
        "RBENCH ten\\.mp4 backwards at 3840 px: 180/180 frames, \\d+ fps \\(needs 30\\)",
        // Below 24 fps, frames are asked for 1/24 s apart; the target stays the file's own rate.
        "RBENCH slow\\.mp4 backwards at 1920 px: 48/48 frames, \\d+ fps \\(needs 12\\)",
        "RBENCH slow\\.mp4 backwards at 3840 px: 48/48 frames, \\d+ fps \\(needs 12\\)",
        "RBENCH tone\\.wav 1\\.0s long: sound reversed in \\d+\\.\\d\\ds \\(ready=yes\\)",
        "RBENCH can't open gone\\.mp4",
    });

    // The cached reversed sound is made afresh on a second run.
    Lines again;
    reverseBench({tone}, into(again));
    expectLines(again, {"RBENCH tone\\.wav 1\\.0s long: sound reversed in .* \\(ready=yes\\)"});
    Lines none;
    // An empty list prints nothing, not even an error line.
    reverseBench({}, into(none));
    EXPECT_TRUE(none.empty());
}

TEST_F(BenchLines, PlaybackBenchmarkNeedsAClipAboveAndOneBelowFiftyFps) {
    TempFolder folder;
    std::filesystem::copy_file(video("fifty.mp4", 50, 0.2, false), folder / "fifty.mp4");
    std::filesystem::copy_file(video("thirty.mp4", 30, 0.2, false), folder / "thirty.mp4");
    putFile(folder / "readme.txt", "two clips");
    Lines lines;
    runPlaybackBenchmark(folder.path(), into(lines));
    expectLines(lines, {"BENCH needs a 4K60 and a 4K30 clip"});
    Lines missing;
    // A folder that doesn't exist ends in the same line as one without a usable pair, not in an
    // exception.
    runPlaybackBenchmark(folder / "not-there", into(missing));
    expectLines(missing, {"BENCH needs a 4K60 and a 4K30 clip"});
}

TEST(BenchProjects, PlainAndGradedVariants) {
    const auto fast = sampleAsset(MediaKind::video, 12, true, "fast");
    const auto slow = sampleAsset(MediaKind::video, 3, false, "slow");
    const auto tone = sampleAsset(MediaKind::audio, 3, true, "tone");

    const Project plain = benchmarkProject(false, {fast, slow, tone}, fast, slow);
    EXPECT_EQ(plain.width, 3840);
    EXPECT_EQ(plain.height, 2160);
    EXPECT_EQ(plain.fps, 60.0);
    EXPECT_EQ(plain.assets.size(), 3u);
    ASSERT_EQ(plain.clips.size(), 1u);
    EXPECT_EQ(plain.clips[0].assetID, fast.id);
    EXPECT_EQ(plain.clips[0].duration, 10.0);
    EXPECT_FALSE(plain.clips[0].grade);

    const Project graded = benchmarkProject(true, {fast, slow, tone}, fast, slow);
    ASSERT_EQ(graded.clips.size(), 3u);
    ASSERT_EQ(graded.videoTracks.size(), 3u);
    const Clip& a = graded.clips[0];
    ASSERT_TRUE(a.grade);
    EXPECT_EQ(a.grade->look, "Teal and orange");
    EXPECT_EQ(a.grade->exposure, 0.3);
    EXPECT_EQ(a.grade->midtones, (WheelPoint{0.4, -0.2}));
    const Clip& b = graded.clips[1];
    EXPECT_EQ(b.assetID, slow.id);
    EXPECT_EQ(b.trackID, graded.videoTracks[1].id);
    EXPECT_EQ(b.transform, (ClipTransform{0.45, 0.22, -0.2, std::nullopt}));
    EXPECT_EQ(b.fadeIn, 1.0);
    const Clip& c = graded.clips[2];
    EXPECT_EQ(c.kind, ClipKind::text);
    EXPECT_EQ(c.trackID, graded.videoTracks[2].id);
    EXPECT_EQ(c.text.string, "Benchmark");
    // The length is fixed, not taken from the assets: the slow one is made 3 s long, yet its clip
    // also gets 10 s.
    for (const Clip& clip : graded.clips) EXPECT_EQ(clip.duration, 10.0);
}

}  // namespace
}  // namespace lumivane
