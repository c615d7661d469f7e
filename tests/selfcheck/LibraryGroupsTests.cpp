// The library groups (IMPORT SHOWN to FOLDERS), each run alone on a collected run over a small media
// folder made for the case.
#include <gtest/gtest.h>

#include <algorithm>

#include "SelfTestSamples.h"
#include "editor/PromisedMedia.h"
#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"
#include "render/Upscaler.h"
#include "selfcheck/SelfTestRunner.h"
#include "selfcheck/groups/FoldersGroup.h"
#include "selfcheck/groups/ImportShownGroup.h"
#include "selfcheck/groups/ReceivedFilesGroups.h"
#include "selfcheck/groups/RotatedReloadGroup.h"
#include "selfcheck/groups/UpscaleGroup.h"
#include "support/MediaFixtures.h"
#include "support/TestScreens.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The names fillMedia copies. It compares its leftOut list with these, so a name that is not here
// leaves nothing out.
const std::vector<std::string> clipNames{"a_clip.mp4", "c_clip.mp4", "d_clip.mp4", "e_clip.mp4"};

class LibraryGroups : public MediaFixtureSuite {
protected:
    // Short silent clips; d_clip.mp4 lasts 3 s.
    static const fs::path& clip(const std::string& name) {
        const double seconds = name == "d_clip.mp4" ? 3 : 1;
        return fixtures->get(name, joined(videoInput("testsrc", 160, 90, 25, seconds), h264Options()));
    }
    // 1280 × 720 bars, and the same picture turned 90° for display.
    static const fs::path& plainMovie() {
        return fixtures->get("plain.mov", joined(videoInput("smptebars", 1280, 720, 25, 1), h264Options()));
    }
    // Made from the plain movie, so both hold 1280 × 720 pictures. Turned by 90°, this one is
    // shown as 720 × 1280, the size the RELOAD ROTATED line has to report.
    static const fs::path& taggedMovie() { return fixtures->get("tagged.mov", turnedForDisplay(plainMovie(), 90)); }

    // The media folder with the clips but those left out.
    void fillMedia(const std::vector<std::string>& leftOut = {}) {
        // The groups work on copies, so whatever they do to a file in the media folder does not
        // reach the fixtures that other tests use.
        for (const std::string& name : clipNames)
            if (std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end()) fs::copy_file(clip(name), media / name);
    }
    // rot/ beside the output folder, with the fixtures given.
    void putRotated(const fs::path& plain, const fs::path& tagged) {
        // The folder is made in any case, and an empty path leaves out just that one file.
        fs::create_directories(sandbox / "rot");
        if (!plain.empty()) fs::copy_file(plain, sandbox / "rot/plain.mov");
        if (!tagged.empty()) fs::copy_file(tagged, sandbox / "rot/tagged.mov");
    }

    // Members are initialised in the order they are declared: out needs sandbox, xdgData needs
    // userData, and collected needs media and out. They are destroyed in reverse, so the folders
    // outlive the run that works in them.
    TempFolder media, sandbox, userData;
    // The output folder sits one level down, so that rot/ can lie beside it.
    fs::path out = [this] {
        fs::create_directories(sandbox / "out");
        return sandbox / "out";
    }();
    // Nothing here may reach the user's Trash.
    ScopedEnv xdgData{"XDG_DATA_HOME", userData.path().string()};

    CollectedRun collected{media.path(), out, SelfTestServices{}};
    // A reference into collected, which therefore has to come first. Tests hand run to a group and
    // then read collected.lines for what the group wrote.
    SelfTestRun& run = collected.run;

    // Runs after failing groups as well, so a group has to clear its work folder out of the output
    // folder on every path these tests take. An empty userData shows that nothing was put under
    // XDG_DATA_HOME.
    void TearDown() override {
        EXPECT_TRUE(fs::is_empty(out)) << "a work folder was left";
        EXPECT_TRUE(userData.entries().empty());
    }
};

TEST_F(LibraryGroups, ImportShownFollowsImportsAndTimelineCommands) {
    fillMedia();
    runImportShownGroup(run);
    // The two literals join into one string, so the expected list has one element. Any further
    // line from the group would fail the comparison too.
    EXPECT_EQ(collected.lines, Lines{"IMPORT SHOWN OK files=true folder=true agentLeavesIt=true revealInMedia=true "
                                     "selectAll=true"});
    EXPECT_TRUE(run.allPassed());
}

TEST_F(LibraryGroups, ImportShownWithoutTheFirstFilesFailsWhatNeedsThem) {
    // Only files may turn false without a_clip.mp4. The other four values have to be measured
    // independently of that first import.
    fillMedia({"a_clip.mp4"});
    runImportShownGroup(run);
    EXPECT_EQ(collected.lines, Lines{"IMPORT SHOWN FAIL files=false folder=true agentLeavesIt=true "
                                     "revealInMedia=true selectAll=true"});
    EXPECT_FALSE(run.allPassed());
}

// A reveal request carries a token next to its item. Equality includes the token, so asking again
// for the same item gives an unequal state and can be noticed as a change.
TEST(LibraryViewState, ANewRevealRequestForTheSameItemIsAChange) {
    const Uuid asset = Uuid::random();
    LibraryViewState before{{asset}, {"/clips"}, MediaReveal{MediaPick::asset(asset), Uuid::random()}};
    LibraryViewState same = before;
    EXPECT_EQ(same, before);
    LibraryViewState newToken = before;
    newToken.mediaReveal->token = Uuid::random();
    EXPECT_NE(newToken, before);
    LibraryViewState none = before;
    none.mediaReveal.reset();
    EXPECT_NE(none, before);
    LibraryViewState otherFolder = before;
    otherFolder.folderSelection = {"/clips/a"};
    EXPECT_NE(otherFolder, before);
}

// A QImage built on foreign memory doesn't own it. The copy lets the result outlive the bitmap.
// The row length is the width times four bytes, without padding.
QImage bitmapImage(const TestBitmap& bitmap) {
    return QImage(bitmap.data(), testBitmapWidth, testBitmapHeight, testBitmapWidth * 4,
                  QImage::Format_RGBA8888_Premultiplied)
        .copy();
}

TEST(UpscaleGroup, KeepsPictureAndEdgeAndEmptiesTheCaches) {
    const UpscaleMeasurements m = measureUpscale();
    // These are patterns rather than fixed text, because the edge widths and the time for a frame
    // vary from machine to machine.
    expectLines({upscaleLine(m)}, {"UPSCALE OK sameWayUpAndColours=true edge=\\d+ px \\(plain \\d+\\) "
                                   "1080p\u2192" "4K=\\d+\\.\\d ms a frame"});
    EXPECT_TRUE(upscalePasses(m));
    EXPECT_LE(m.edge, m.plainEdge);
    // A width of 0 would satisfy the comparison above without an edge having been found.
    EXPECT_GT(m.edge, 0);
    // The upscaler is shared by the whole process, so anything the measuring left in its caches
    // would still be there for later tests.
    EXPECT_TRUE(Upscaler::shared().scalerKeys().empty());
    EXPECT_TRUE(Upscaler::shared().textureKeys().empty());

    // The bitmaps behind the line, to look at: bands the right way up, red at the top.
    EXPECT_FALSE(saveScreen(bitmapImage(m.upscaled), "selftest-upscale-upscaled").empty());
    EXPECT_FALSE(saveScreen(bitmapImage(m.plain), "selftest-upscale-plain").empty());
    // An upscaled picture upside down swaps the bands.
    const QImage flipped = bitmapImage(m.upscaled).mirrored(false, true);
    // The flipped picture is drawn into a bitmap of the same size first, so that it differs from
    // the plain one in the order of its rows and not in its format.
    EXPECT_FALSE(sameWayUpAndColours(renderTestBitmap(flipped, testBitmapWidth, testBitmapHeight), m.plain));
}

TEST(UpscaleGroup, AWiderEdgeOrNoPictureFails) {
    UpscaleMeasurements wider;
    // Both flags are set so that the edges alone decide. An edge of 9 against a plain 8 fails, and
    // 9 against 9 passes: equal is still good enough.
    wider.picture = wider.sameWayUpAndColours = true;
    wider.edge = 9;
    wider.plainEdge = 8;
    EXPECT_FALSE(upscalePasses(wider));
    wider.plainEdge = 9;
    EXPECT_TRUE(upscalePasses(wider));

    // The caches are emptied after "no picture" too.
    ASSERT_TRUE(sharedUpscale(upscaleTestPicture(), 7, 640, 360));
    ASSERT_FALSE(Upscaler::shared().scalerKeys().empty());
    TempFolder folder;
    CollectedRun collected(folder.path(), folder.path(), SelfTestServices{});
    // This upscaler answers every call with no picture, which takes the group down its early way
    // out.
    runUpscaleGroupWith(collected.run, [](const QImage&, int, int, int) { return std::optional<QImage>(); });
    EXPECT_EQ(collected.lines, Lines{"UPSCALE FAIL no picture"});
    EXPECT_FALSE(collected.run.allPassed());
    EXPECT_TRUE(Upscaler::shared().scalerKeys().empty());
}

TEST_F(LibraryGroups, PromisedFilesAreHeldClearedAndMovedOnSave) {
    fillMedia();
    runPromisedFilesGroup(run);
    EXPECT_EQ(collected.lines, Lines{"PROMISED FILES OK heldWhileUnsaved=true unusedCleared=true movedOnSave=true"});
    EXPECT_TRUE(run.allPassed());
    // The override is a setting outside the run. It has to be unset again after a pass and after a
    // failure, or it would carry over into whatever runs next.
    EXPECT_FALSE(receivedMediaFolderOverride());
}

TEST_F(LibraryGroups, PromisedFilesWithoutTheirFileFailAllThree) {
    // All three values hang on this one file, unlike in IMPORT SHOWN, where a missing file spoils
    // a single value.
    fillMedia({"c_clip.mp4"});
    runPromisedFilesGroup(run);
    EXPECT_EQ(collected.lines,
              Lines{"PROMISED FILES FAIL heldWhileUnsaved=false unusedCleared=false movedOnSave=false"});
    EXPECT_FALSE(receivedMediaFolderOverride());
}

TEST_F(LibraryGroups, ReplacedFileIsFollowedOnlyWhenOneCandidateStands) {
    fillMedia();
    runReplacedFileGroup(run);
    EXPECT_EQ(collected.lines, Lines{"REPLACED FILE OK sameItemNewFile=true twoCandidatesLeftAlone=true"});
    EXPECT_TRUE(run.allPassed());
}

TEST_F(LibraryGroups, ReplacedFileWithoutItsFirstFileFailsAtOnce) {
    // The same file is missing as in the promised-files case, but this group stops with a reason
    // in place of its values.
    fillMedia({"c_clip.mp4"});
    runReplacedFileGroup(run);
    EXPECT_EQ(collected.lines, Lines{"REPLACED FILE FAIL no import"});
    EXPECT_FALSE(run.allPassed());
}

TEST_F(LibraryGroups, RotatedReloadTakesThePortraitSizeAndDrawsItBetweenBars) {
    putRotated(plainMovie(), taggedMovie());
    const RotatedReloadResult result = measureRotatedReload(run);
    // Measuring directly leaves its work folder behind. It has to go before the group runs in the
    // same output folder and before TearDown expects that folder to be empty.
    fs::remove_all(out / "rotate-test");
    // The measured values are read only once it is clear that the measuring did not end early.
    ASSERT_FALSE(result.end);
    EXPECT_EQ(rotatedReloadLine(result.measured), "RELOAD ROTATED OK portraitSize=true (720x1280) drawnTurned=true");
    ASSERT_TRUE(result.measured.frame);
    EXPECT_FALSE(saveScreen(*result.measured.frame, "selftest-reload-rotated").empty());

    runRotatedReloadGroup(run);
    // There is one line although measureRotatedReload ran on the same run before: the measuring
    // writes none itself.
    EXPECT_EQ(collected.lines, Lines{"RELOAD ROTATED OK portraitSize=true (720x1280) drawnTurned=true"});
    EXPECT_TRUE(run.allPassed());
}

TEST_F(LibraryGroups, RotatedReloadThatIgnoresTheTagFails) {
    // A "tagged" movie without the tag: the reload keeps the landscape size and fills the frame.
    putRotated(plainMovie(), plainMovie());
    runRotatedReloadGroup(run);
    EXPECT_EQ(collected.lines, Lines{"RELOAD ROTATED FAIL portraitSize=false (1280x720) drawnTurned=false"});
    EXPECT_FALSE(run.allPassed());
}

TEST_F(LibraryGroups, RotatedReloadWhoseMovieDoesNotImportFails) {
    fs::create_directories(sandbox / "rot");
    // Both files exist, so the group gets past its look for the fixtures and fails at the import.
    // The next test covers the file that is missing.
    putFile(sandbox / "rot/plain.mov", "not a movie");
    fs::copy_file(taggedMovie(), sandbox / "rot/tagged.mov");
    runRotatedReloadGroup(run);
    EXPECT_EQ(collected.lines, Lines{"RELOAD ROTATED FAIL no import"});
    EXPECT_FALSE(run.allPassed());
}

TEST_F(LibraryGroups, RotatedReloadWithoutAFixtureSkipsAndCountsAsAFailure) {
    putRotated(plainMovie(), {});
    runRotatedReloadGroup(run);
    EXPECT_EQ(collected.lines, Lines{rotatedReloadSkipLine});
    // A skipped group still counts against the run, so a missing fixture can't end in an overall
    // pass.
    EXPECT_FALSE(run.allPassed());
}

// Brightness is the sum of the three channels, and dark means below 30. Pixel (1, 180) of the 640
// × 360 frame gives 10 + 10 + 9 = 29 and passes. One more step in blue makes 30 and fails. The
// rest of the frame is white, so reading any column but this one would give 765.
TEST(RotatedReloadFrame, OnlyTheLeftBarPixelOfTheMiddleRowCounts) {
    QImage frame(640, 360, QImage::Format_RGBA8888);
    frame.fill(Qt::white);
    for (int y = 0; y < 360; ++y) frame.setPixelColor(1, y, QColor(10, 10, 9));
    EXPECT_EQ(leftBarBrightness(frame), 29);
    EXPECT_TRUE(drawnTurned(frame));
    // Only the pixel in row 360 / 2 = 180 changes. The other rows of the column stay at 29, which
    // shows that the middle row alone is read.
    frame.setPixelColor(1, 180, QColor(10, 10, 10));
    EXPECT_FALSE(drawnTurned(frame));  // 30 is not dark
    // Neither a missing frame nor a null image has a pixel to read, and both count as not turned.
    EXPECT_FALSE(drawnTurned(std::nullopt));
    EXPECT_FALSE(drawnTurned(QImage()));
}

TEST_F(LibraryGroups, FoldersAreFollowedEndToEnd) {
    fillMedia();
    const fs::path trash = fs::path(std::getenv("LUMIVANE_HOME")) / "Trash/files";
    runFoldersGroup(run);
    EXPECT_EQ(collected.lines, Lines{"FOLDERS OK import=true added=true rename=true hidden=true undo=true "
                                     "moved=true trash=true picked=true delete=true"});
    EXPECT_TRUE(run.allPassed());
    EXPECT_FALSE(run.earlyEnd());
    // The file it moved to the Trash is gone from there too.
    std::error_code ignored;
    // With an error code given, a Trash folder that doesn't exist yields an empty range instead of
    // an exception, and the loop has nothing to do.
    for (const auto& entry : fs::directory_iterator(trash, ignored))
        EXPECT_FALSE(entry.path().filename().string().starts_with("air")) << entry.path();
}

TEST_F(LibraryGroups, FoldersWithoutTheNewFileEndTheRun) {
    fillMedia({"e_clip.mp4"});
    // The second group exists only to leave a trace. "NEXT" does not appear among the expected
    // lines, so the failure in the first group has ended the whole run, and the last line is the
    // runner's own verdict.
    const auto verdict = SelfTestRunner({runFoldersGroup, [](SelfTestRun& r) { r.log("NEXT"); }}).run(run);
    ASSERT_FALSE(collected.lines.empty());
    expectLines(collected.lines,
                {"base track: false", "FOLDERS FAIL import=true added=false", "SELFTEST FAIL .+"});
    EXPECT_EQ(verdict.exitStatus(), 1);
}

}  // namespace
}  // namespace lumivane
