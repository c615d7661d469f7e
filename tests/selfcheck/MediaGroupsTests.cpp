// The RELINK and RELOAD groups on collected runs over small media folders made for each case.
#include <gtest/gtest.h>

#include <algorithm>

#include "SelfTestSamples.h"
#include "platform/TempFolder.h"
#include "selfcheck/groups/RelinkGroup.h"
#include "selfcheck/groups/ReloadGroup.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class MediaGroups : public MediaFixtureSuite {
protected:
    const fs::path& mainVideo() {
        // The file carries both picture and sound, and "-shortest" ends it with the shorter of the
        // two streams.
        return fixtures->get("a_main.mp4", joined(videoInput("testsrc", 160, 90, 25, 1), sineInput(44100, 1),
                                                  h264Options(), aacOptions(), Arguments{"-shortest"}));
    }
    const fs::path& tone() { return fixtures->get("b_tone.wav", joined(sineInput(44100, 1), Arguments{"-c:a", "pcm_s16le"})); }
    const fs::path& twoSeconds() {
        return fixtures->get("two.mp4", joined(videoInput("testsrc", 160, 90, 25, 2), h264Options()));
    }

    // The media folder of a case: copies of the fixtures under the names given.
    static void put(const TempFolder& media, const fs::path& fixture, const std::string& name) {
        // Without options this throws if the name is already there, so a case can put a name into
        // a folder only once. The groups work on the copies, and the fixtures stay as they were
        // for the other tests.
        fs::copy_file(fixture, media / name);
    }

    static void runBoth(SelfTestRun& run) {
        runRelinkGroup(run);
        runReloadGroup(run);
    }
};

// The names in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    // Directory iteration has no set order, so the sort below is what makes a comparison with a
    // fixed list possible. Only the top level is listed.
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string relinkSkip = "RELINK SKIP needs a_main.mp4 and b_tone.wav in the media folder";
const std::string reloadSkip = "RELOAD SKIP needs two videos of different lengths in the media folder";

// A skip does not count as a failure, and it has to come before the group creates its folder, as
// the empty output folder shows. The lone video skips RELOAD too, because there is no second one
// to pair it with.
TEST_F(MediaGroups, MissingFixturesSkipAndMakeNothing) {
    TempFolder media, out;
    put(media, mainVideo(), "a_main.mp4");
    CollectedRun onlyVideo(media.path(), out.path(), SelfTestServices{});
    runBoth(onlyVideo.run);
    EXPECT_EQ(onlyVideo.lines, (Lines{relinkSkip, reloadSkip}));
    EXPECT_TRUE(onlyVideo.run.allPassed());
    EXPECT_TRUE(out.entries().empty());

    TempFolder soundOnly;
    put(soundOnly, tone(), "b_tone.wav");
    CollectedRun onlySound(soundOnly.path(), out.path(), SelfTestServices{});
    runRelinkGroup(onlySound.run);
    EXPECT_EQ(onlySound.lines, Lines{relinkSkip});
    EXPECT_TRUE(out.entries().empty());
}

TEST_F(MediaGroups, AFixtureThatDoesNotImportFailsTheRunWithOneLine) {
    TempFolder media, out;
    put(media, mainVideo(), "a_main.mp4");
    // The name is present, so the group does not skip. The content then fails to import, which
    // gives 1 of 2 files and a failed run.
    putFile(media / "b_tone.wav", "a text, not a sound");
    CollectedRun collected(media.path(), out.path(), SelfTestServices{});
    runRelinkGroup(collected.run);
    EXPECT_EQ(collected.lines, Lines{"RELINK FAIL imported 1 of 2 files"});
    EXPECT_FALSE(collected.run.allPassed());
}

TEST_F(MediaGroups, RelinkFindsMovedMediaAndStartsFromAnEmptyFolder) {
    TempFolder media, out;
    put(media, mainVideo(), "a_main.mp4");
    put(media, tone(), "b_tone.wav");
    // Left by an earlier run: it goes with the folder.
    fs::create_directories(out / "relink/first");
    putFile(out / "relink/first/stray.txt", "left over");

    CollectedRun collected(media.path(), out.path(), SelfTestServices{});
    // A stray file that survived would be noticed wherever it ended up: "first" has to be gone,
    // "second" has to be empty, and the names in "elsewhere" are compared in full.
    runRelinkGroup(collected.run);
    EXPECT_EQ(collected.lines, Lines{"RELINK OK relative=true swept=true missingBefore=2"});
    EXPECT_TRUE(collected.run.allPassed());
    EXPECT_FALSE(fs::exists(out / "relink/first"));
    EXPECT_TRUE(fs::is_directory(out / "relink/second"));
    EXPECT_TRUE(fs::is_empty(out / "relink/second"));
    EXPECT_EQ(namesIn(out / "relink/elsewhere"), (std::vector<std::string>{"a_main.mp4", "b_tone.wav"}));
}

TEST(ReloadPair, LongestAndShortestAtLeastHalfASecondApart) {
    const auto candidate = [](const char* name, double seconds) { return ReloadCandidate{name, seconds}; };
    struct Case {
        std::vector<ReloadCandidate> candidates;
        std::optional<std::pair<std::string, std::string>> pair;  // longest, shortest
    };
    // A difference of exactly 0.5 s is enough: 10.0 and 10.5 make a pair, 10.0 and 10.3 do not.
    // Videos of a length in between, such as the 5 s one, are passed over.
    const Case cases[] = {
        {{}, std::nullopt},
        {{candidate("a.mp4", 10)}, std::nullopt},
        {{candidate("a.mp4", 10.0), candidate("b.mp4", 10.3)}, std::nullopt},
        {{candidate("a.mp4", 10.0), candidate("b.mp4", 10.5)}, std::pair{"b.mp4", "a.mp4"}},
        {{candidate("mid.mp4", 5), candidate("short.mp4", 2), candidate("long.mp4", 9)},
         std::pair{"long.mp4", "short.mp4"}},
        // Equal lengths keep their listing order: the first of the longest, the last of the shortest.
        {{candidate("x.mp4", 3), candidate("y.mp4", 1), candidate("z.mp4", 3), candidate("w.mp4", 1)},
         std::pair{"x.mp4", "w.mp4"}},
    };
    for (const Case& c : cases) {
        const auto pair = reloadPair(c.candidates);
        // Stops the test before a missing pair is read. The next line skips the cases in which
        // neither side has one.
        ASSERT_EQ(pair.has_value(), c.pair.has_value()) << c.candidates.size();
        if (!pair) continue;
        EXPECT_EQ(pair->longest.file, c.pair->first);
        EXPECT_EQ(pair->shortest.file, c.pair->second);
    }
}

TEST_F(MediaGroups, ReloadCandidatesAreTheMp4FilesThatImport) {
    TempFolder media, out;
    // The extension is matched without regard to case. The .mov is left out by its name although
    // its content would import, and the broken file is dropped without a line of its own. One
    // candidate remains, too few for RELOAD.
    put(media, mainVideo(), "one.MP4");
    put(media, twoSeconds(), "two.mov");
    putFile(media / "broken.mp4", "not a video");
    CollectedRun collected(media.path(), out.path(), SelfTestServices{});
    const auto found = reloadCandidates(collected.run);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].file, media / "one.MP4");
    EXPECT_NEAR(found[0].duration, 1, 0.05);
    runReloadGroup(collected.run);
    EXPECT_EQ(collected.lines, Lines{reloadSkip});
}

TEST_F(MediaGroups, ReloadNoticesTheShorterFileFitsTheClipAndUndoes) {
    TempFolder media, out;
    // The two videos last 1 s and 2 s, well over the half second that a pair needs.
    put(media, mainVideo(), "a_main.mp4");
    put(media, twoSeconds(), "c_second.mp4");
    // Left by an earlier run: the folder is made again.
    fs::create_directories(out / "reload");
    putFile(out / "reload/stray.txt", "left over");

    CollectedRun collected(media.path(), out.path(), SelfTestServices{});
    runReloadGroup(collected.run);
    EXPECT_EQ(collected.lines, Lines{"RELOAD OK unchanged=true noticed=true fitted=true undone=true"});
    EXPECT_TRUE(collected.run.allPassed());
    EXPECT_EQ(namesIn(out / "reload"), std::vector<std::string>{"r.mp4"});
    // The size shows that the shorter video was the last one written to this path. Undoing brings
    // back the edit, not the longer file on disk.
    EXPECT_EQ(fs::file_size(out / "reload/r.mp4"), fs::file_size(mainVideo()));
}

}  // namespace
}  // namespace lumivane
