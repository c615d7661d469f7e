/*
 * Runs small made-up groups through runStretchGroups and reads back the collected log lines, the
 * pass state and the files left on disk. The first three tests hand in their own groups, so order,
 * skipping, work folders and early ending can be seen one at a time. The last takes the real list
 * from mediaStretchGroups and asks its skip rules without running a group. Each test builds its
 * own TempFolder and CollectedRun, so no line, file or project change passes from one test to the
 * next.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SelfTestSamples.h"
#include "platform/TempFolder.h"
#include "selfcheck/MediaStretch.h"
#include "selfcheck/SelfTestRunner.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

void put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    putFile(file, bytes);
}

// Makes a group that logs one line and then records the verdict, or records nothing when no
// verdict is given. Both are captured by value because the group runs after this function has
// returned.
SelfTestGroup writes(std::string line, std::optional<bool> passed = std::nullopt) {
    return [line, passed](SelfTestRun& run) {
        run.log(line);
        if (passed) run.record(*passed);
    };
}

TEST(MediaStretch, RunsInOrderLeavingAbsentAndSkippedGroupsOut) {
    TempFolder folder;
    CollectedRun collected(folder.path(), folder / "out", SelfTestServices{});
    const auto skipWith = [](std::string reason) {
        return [reason](const SelfTestRun&) { return std::optional<std::string>(reason); };
    };
    const auto runs = [](const SelfTestRun&) { return std::optional<std::string>(); };
    // ABSENT has no function to run, so not even its skip reason may show up. UP and QUIET would
    // record a failure if they ran, so allPassed below also proves that a skipped group doesn't
    // count against the run.
    runStretchGroups(collected.run, {
                                       {"A", writes("A OK", true)},
                                       {"ABSENT", {}, "absent-test", skipWith("never printed")},
                                       {"UP", writes("UP FAIL", false), {}, skipWith("no scaler")},
                                       {"QUIET", writes("QUIET FAIL", false), {}, skipWith("")},
                                       {"B", writes("B OK", true), {}, runs},
                                   });
    // B has a skip rule too, but its nullopt lets it run. QUIET is left out without a line, while
    // UP leaves its reason.
    EXPECT_EQ(collected.lines, (Lines{"A OK", "UP SKIP no scaler", "B OK"}));
    EXPECT_TRUE(collected.run.allPassed());
}

TEST(MediaStretch, WorkFoldersGoBeforeAndAfterTheirGroup) {
    TempFolder folder;
    const fs::path out = folder / "out";
    put(out / "held-test/left over.txt", "from an earlier run");
    CollectedRun collected(folder.path(), out, SelfTestServices{});
    // Starts as true so that the check below also fails when the group never ran.
    bool foundLeftOver = true;
    runStretchGroups(collected.run, {{"HELD",
                                     [&](SelfTestRun& run) {
                                         foundLeftOver = fs::exists(run.outDir() / "held-test");
                                         put(run.outDir() / "held-test/Project/p.lumi", "{}");
                                         // Written beside the work folder, not in it, so it must
                                         // outlive the clean-up that removes held-test.
                                         put(run.outDir() / "kept.mp4", "export");
                                     },
                                     "held-test"}});
    EXPECT_FALSE(foundLeftOver);
    EXPECT_FALSE(fs::exists(out / "held-test"));
    EXPECT_TRUE(fs::exists(out / "kept.mp4"));
}

TEST(MediaStretch, AGroupThatEndsTheRunEndsItWithoutASummary) {
    TempFolder folder;
    const std::vector<MediaStretchGroup> stretch{
        {"A", writes("A OK", true)},
        {"FOLDERS",
         [](SelfTestRun& run) {
             // This group never calls record, so the failed verdict and exit status 1 below come
             // from ending the run.
             run.log("FOLDERS FAIL import=true added=false");
             run.endWithoutSummary();
         },
         "folders-test"},
        {"C", writes("C OK", true)},
    };
    CollectedRun collected(folder.path(), folder / "out", SelfTestServices{});
    const auto verdict = SelfTestRunner({writes("BEFORE OK", true), [&](SelfTestRun& run) { runStretchGroups(run, stretch); },
                                         writes("AFTER OK", true)})
                             .run(collected.run);
    // The runner writes the base track line itself before the first group. Neither C, later in the
    // same stretch, nor AFTER, the runner's next group, gets to log.
    EXPECT_EQ(collected.lines, (Lines{"base track: false", "BEFORE OK", "A OK", "FOLDERS FAIL import=true added=false"}));
    EXPECT_FALSE(collected.run.allPassed());
    EXPECT_EQ(verdict.exitStatus(), 1);
    EXPECT_FALSE(fs::exists(folder / "out/folders-test"));
}

// The skip rules of the groups that need something of the run's media (the library groups judge their own
// fixtures).
TEST(MediaStretch, SkipRulesReadTheBaseProject) {
    TempFolder folder;
    CollectedRun collected(folder.path(), folder / "runs/out", SelfTestServices{});
    const auto groups = mediaStretchGroups();
    // Gives the rule's answer for the group with this label: nullopt when it may run or has no
    // rule, a text when it is left out. An unknown label also returns nullopt, but only after
    // adding a test failure.
    const auto skipOf = [&](std::string_view label) {
        for (const MediaStretchGroup& g : groups)
            if (g.label == label) return g.skip ? g.skip(collected.run) : std::optional<std::string>();
        ADD_FAILURE() << "no group " << label;
        return std::optional<std::string>();
    };
    // A reference into the run, so each change to the base project is seen by the next skipOf
    // call.
    Project& base = collected.run.project;
    base.assets.assign({sampleAsset(MediaKind::video, 5.9, true)});
    EXPECT_EQ(skipOf("FREEZE"), "");
    EXPECT_EQ(skipOf("REVERSE"), "");
    // Six seconds are enough for FREEZE where 5.9 were not; REVERSE still refuses, as it also
    // wants the flag that is false here.
    base.assets.assign({sampleAsset(MediaKind::video, 6, false)});
    EXPECT_EQ(skipOf("FREEZE"), std::nullopt);
    EXPECT_EQ(skipOf("REVERSE"), "");
    // The asset that suits REVERSE is second in the list, so the rule has to look past the first.
    base.assets.assign({sampleAsset(MediaKind::video, 6, false), sampleAsset(MediaKind::video, 7, true)});
    EXPECT_EQ(skipOf("REVERSE"), std::nullopt);
    base.audioTracks.clear();
    EXPECT_EQ(skipOf("REVERSE"), "");

}

}  // namespace
}  // namespace lumivane
