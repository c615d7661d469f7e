// FREEZE and REVERSE: the freeze layout, the reversed pair, their verdicts and lines, the silent skips,
// and both groups exported and judged over a small moving video.
#include <QImage>

#include <gtest/gtest.h>

#include "FakeExporter.h"
#include "SelfTestSamples.h"
#include "platform/TempFolder.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestSetUp.h"
#include "selfcheck/groups/FreezeReverseGroups.h"
#include "support/MediaFixtures.h"
#include "support/TestScreens.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Takes start and end, while a clip stores start and duration. freeze is left unset unless asked
// for, as on an ordinary clip.
Clip span(double start, double end, bool frozen = false) {
    Clip c = selfTestClip(ClipKind::video, Uuid(), std::nullopt, start, end - start);
    if (frozen) c.freeze = true;
    return c;
}

TEST(FreezeLayout, SecondHeldOneToThreeThirdFromThreeToSix) {
    struct Case {
        std::vector<Clip> clips;
        bool holds;
    };
    // The layout needs exactly three clips, so two or four fail. Times are compared with a small
    // tolerance, but an end that is 2e-9 late is already too far off.
    const Case cases[] = {
        {{span(3, 6), span(0, 1), span(1, 3, true)}, true},  // sorted by start first
        {{span(0, 0.5), span(1, 3, true), span(3, 6)}, true},  // the first is not looked at
        {{span(0, 1), span(1, 3), span(3, 6)}, false},         // not frozen
        {{span(0, 1), span(1, 3.01, true), span(3.01, 6)}, false},
        {{span(0, 1), span(1, 3, true), span(3, 6 + 2e-9)}, false},
        {{span(0, 1), span(1, 3, true)}, false},
        {{span(0, 1), span(1, 3, true), span(3, 6), span(6, 7)}, false},
    };
    // c refers into the array, so the pointer difference is the index of the failing case.
    for (const Case& c : cases) EXPECT_EQ(freezeLayoutHolds(c.clips), c.holds) << &c - cases;
}

TEST(FreezeVerdict, HeldBelowTwoMovedAboveTwo) {
    // Of these 14 bytes two are sampled, at 0 and 7, and the difference is their mean. Changing
    // byte 7 by 50 gives 50 / 2 = 25.0.
    FrameBytes still(14, 100), moved = still;
    moved[7] = 150;  // sampled: 50 ÷ 2
    // The frames are early, late and after. Held compares the first two, and the source counts as
    // moving when the third differs enough.
    FreezeMeasurement m{true, still, still, moved};
    EXPECT_EQ(freezeLine(m), "FREEZE OK shape=true held=true d=0.0 vs 25.0");
    m.shape = false;
    EXPECT_EQ(freezeLine(m), "FREEZE FAIL shape=false held=true d=0.0 vs 25.0");
    FrameBytes drifted = still;
    drifted[0] = 104;  // 4 ÷ 2 = 2: not below 2
    EXPECT_FALSE(freezePasses({true, still, drifted, moved}));
    EXPECT_FALSE(freezePasses({true, still, still, still})) << "a still source fails too";
    // Frames that could not be read give 999.0, far above the limit of 2, so a missing picture
    // cannot pass as a held one.
    EXPECT_EQ(freezeLine({true, {}, {}, {}}), "FREEZE FAIL shape=true held=false d=999.0 vs 999.0");
}

TEST(ReverseProject, ALinkedPairPlayingSourceFourDownToOne) {
    Project base;
    base.width = 1280;
    base.assets.push_back(sampleAsset(MediaKind::video, 7.5, true));
    const MediaAsset& video = base.assets[0];
    // A clip already on the timeline, longer than the pair. It must not come through: the result
    // holds the two new clips only, with the size and assets of the base.
    base.clips.push_back(selfTestClip(ClipKind::solid, base.videoTracks[1].id, std::nullopt, 0, 9));
    const auto project = reverseProject(base, video);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->width, 1280);
    EXPECT_EQ(project->assets.size(), 1u);
    ASSERT_EQ(project->clips.size(), 2u);
    const Clip& picture = project->clips[0];
    const Clip& sound = project->clips[1];
    EXPECT_EQ(picture.kind, ClipKind::video);
    EXPECT_EQ(picture.trackID, base.videoTracks[0].id);
    EXPECT_EQ(sound.kind, ClipKind::audio);
    EXPECT_EQ(sound.trackID, base.audioTracks[0].id);
    // Asserted before the comparison, since two clips without a link would also compare equal.
    ASSERT_TRUE(picture.linkID);
    EXPECT_EQ(picture.linkID, sound.linkID);
    for (const Clip& c : {picture, sound}) {
        EXPECT_EQ(c.assetID, video.id);
        EXPECT_EQ(c.start, 0);
        EXPECT_EQ(c.duration, 3);
        // For a reversed clip the source is counted from its end: 7.5 - 3.5 = 4 is where playing
        // starts, and after 3 s it has come down to 7.5 - 6.5 = 1.
        EXPECT_EQ(c.sourceStart, 3.5);  // 7.5 − (1 + 3)
        EXPECT_EQ(c.reversed, true);
        EXPECT_FALSE(c.reversedFrom);
    }
    Project noSound = base;
    // Without a sound track the pair cannot be laid out, so there is no project at all rather than
    // a picture on its own.
    noSound.audioTracks = SharedList<Track>{};
    EXPECT_FALSE(reverseProject(noSound, video));
}

TEST(ReverseVerdict, FiveConditions) {
    // In order: length, start, end, forwards, audio. Each check below begins from this passing
    // value and spoils one condition, so a failure points to that condition.
    const ReverseMeasurement good{3.0, 4.5, 3.25, 40, true};
    EXPECT_EQ(reverseLine(good), "REVERSE OK length=3.0 start=4.5 end=3.25 forwards=40.0 audio=true");
    ReverseMeasurement m = good;
    m.forwards = m.start;
    EXPECT_FALSE(reversePasses(m)) << "forwards must differ more than start";
    m = good;
    m.length = 3.1;
    EXPECT_FALSE(reversePasses(m));
    m = good;
    m.length = 2.95;
    EXPECT_TRUE(reversePasses(m));
    // The length is still 2.95 here, which has just passed, so the failure comes from the end
    // alone.
    m.end = 8;
    EXPECT_FALSE(reversePasses(m));
    m = good;
    m.audio = false;
    EXPECT_EQ(reverseLine(m), "REVERSE FAIL length=3.0 start=4.5 end=3.25 forwards=40.0 audio=false");
    // A measurement that was never filled in fails: its differences start at 999.0 and not at 0,
    // which would read as a perfect match.
    EXPECT_EQ(reverseLine({}), "REVERSE FAIL length=0.0 start=999.0 end=999.0 forwards=999.0 audio=false");
}

// Without a long video both groups are left out without a line; a long silent video gives FREEZE alone.
TEST(FreezeReverseSkips, WhatTheProjectsMediaAllows) {
    TempFolder out;
    ExportScript script;
    // The export is made to fail, so the second block needs no real media: the group still has to
    // write its verdict from empty frames.
    script.failures["freeze.mp4"] = "no picture";
    {
        CollectedRun collected("/nowhere", out.path(), fakeServices(script));
        // Just under the 6 s needed. The 30 s asset is long enough but holds sound only, so it
        // does not count either.
        collected.run.project.assets.push_back(sampleAsset(MediaKind::video, 5.9, true));
        collected.run.project.assets.push_back(sampleAsset(MediaKind::audio, 30, true));
        runFreezeGroup(collected.run);
        runReverseGroup(collected.run);
        EXPECT_TRUE(collected.lines.empty());
        EXPECT_TRUE(collected.run.allPassed());
    }
    EXPECT_TRUE(script.started.empty());
    {
        CollectedRun collected("/nowhere", out.path(), fakeServices(script));
        // Exactly 6 s is enough for FREEZE. REVERSE also needs sound, so it adds no line.
        collected.run.project.assets.push_back(sampleAsset(MediaKind::video, 6, false));
        runFreezeGroup(collected.run);
        runReverseGroup(collected.run);
        EXPECT_EQ(collected.lines, (Lines{"EXPORT FAIL freeze.mp4: failed(\"no picture\")",
                                          "FREEZE FAIL shape=true held=false d=999.0 vs 999.0"}));
        EXPECT_FALSE(collected.run.allPassed());
    }
    // Both blocks share this script, so the single entry also shows that REVERSE started no
    // export.
    EXPECT_EQ(script.started, Lines{"freeze.mp4"});
    ASSERT_EQ(script.settings.size(), 1u);
    EXPECT_FALSE(script.settings[0].includeAudio);
    EXPECT_FALSE(script.settings[0].height);
    // The three spans of the layout end at 6 s, and so does the exported project.
    EXPECT_DOUBLE_EQ(script.durations[0], 6);
}

class FreezeReverseGroups : public MediaFixtureSuite {};

void saveFrame(const FrameBytes& bytes, int width, int height, const std::string& name) {
    // QImage reads straight from these bytes without a size check, so a short buffer must stop
    // here. ASSERT returns from the function, which is why it returns void.
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(width) * height * 4) << name;
    QImage image(bytes.data(), width, height, width * 4, QImage::Format_RGBA8888);
    // The image only borrows the bytes; copy gives the saved picture pixels of its own.
    EXPECT_FALSE(saveScreen(image.copy(), name).empty()) << name;
}

TEST_F(FreezeReverseGroups, HeldFrameHoldsAndTheReversedPairPlaysBackwards) {
    TempFolder media, out;
    // Six seconds with a sound track is just enough for both groups to run, so neither is left
    // out.
    fs::copy_file(fixtures->get("a_main.mp4", joined(videoInput("testsrc2", 320, 180, 30, 6), sineInput(44100, 6),
                                                     h264Options(), aacOptions(), Arguments{"-shortest"})),
                  media / "a_main.mp4");
    CollectedRun collected(media.path(), out.path(), SelfTestServices::forThisBuild());
    setUpSelfTest(collected.run);
    // The set-up writes lines of its own; without this they would come before the ones compared
    // below.
    collected.lines.clear();
    // Taken after the set-up, to check at the end that neither group changed the project they
    // share.
    const Project base = collected.run.project;

    // Writes the same lines as a plain run of the group and also returns the frames it judged,
    // which are saved below.
    const auto freeze = measureFreezeGroup(collected.run);
    runReverseGroup(collected.run);
    expectLines(collected.lines,
                {"EXPORT OK freeze\\.mp4", "FREEZE OK shape=true held=true d=\\d\\.\\d+(e-\\d\\d)? vs \\d+\\.\\d+",
                 "EXPORT OK reversed\\.mp4",
                 "REVERSE OK length=(3\\.0|2\\.9\\d*|3\\.0\\d*) start=\\d\\.\\d+ end=\\d\\.\\d+ forwards=\\d+\\.\\d+ "
                 "audio=true"});
    EXPECT_TRUE(collected.run.allPassed());
    EXPECT_EQ(collected.run.project, base);
    // The held frame, the frame after it, full size.
    ASSERT_TRUE(freeze);
    saveFrame(freeze->early, 640, 360, "selftest-freeze-1.3s");
    saveFrame(freeze->late, 640, 360, "selftest-freeze-2.7s");
    saveFrame(freeze->after, 640, 360, "selftest-freeze-4.5s");
}

}  // namespace
}  // namespace lumivane
