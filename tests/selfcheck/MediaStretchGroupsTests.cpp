/*
 * Runs ten self-check groups, first as whole groups against the exact line and verdict each should
 * give, then through their measuring and judging functions. The measuring functions take the step
 * under test as an argument (a planner, a pause, a trim, a project report), so a test can hand in
 * one that does nothing and see which checks fail. Their results are plain values that the line
 * functions turn into text, so a verdict can also be tested on a result filled in by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SelfTestSamples.h"
#include "model/ZoomMove.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "selfcheck/MediaStretch.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/GapsLinksGroups.h"
#include "selfcheck/groups/OpeningTrimGroups.h"
#include "selfcheck/groups/ZoomTimeGroups.h"
#include "selfcheck/groups/ZoomToolGroups.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Lines = std::vector<std::string>;

// Each group alone over a run, as the program runs it: its one line and its verdict.
TEST(MediaStretchGroups, EachPrintsItsLineAndPassesOnACorrectBuild) {
    ASSERT_FALSE(std::filesystem::exists(missingOpeningFile)) << "OPENING needs that path to be free";
    // Needed before the loop, because the ZOOM TOOL group calls the program's tools.
    useProgramTools();
    TempFolder folder;
    struct Case {
        SelfTestGroup group;
        std::string line;  // a pattern
    };
    // The patterns for ZOOM leave the pixel values loose: a strong channel may be anything from
    // 200 up and a weak one anything below 100, so small drawing differences do not fail the
    // group. The ZOOM TOOL line ends in a space, as there is no error text to follow it.
    const Case cases[] = {
        {runLocalCombinedGroup, "LOCAL COMBINED OK parts=3 added=true title=true captions=true"},
        {runOpeningGroup, "OPENING OK notRedWhileOpening=true redWhenMissing=true"},
        {runRippleTrimGroup, "RIPPLE TRIM OK q=true \\[0\\.0-3\\.0 0\\.0-3\\.0 0\\.0-7\\.0 3\\.0-7\\.0\\] w=true "
                             "selected=true undo=true"},
        {runZoomToolGroup, "ZOOM TOOL OK in=true shown=true out=true off=true refusesBad=true "},
        {runLocalZoomGroup, "LOCAL ZOOM OK asks=true selected=true inOutAtPlayhead=true off=true"},
        {runZoomGroup, "ZOOM OK inOut=true linear=true modes=true edge=true split=true toggle=true drawn=true "
                       "\\[2\\d\\d, \\d{1,2}, \\d{1,2}, 255\\] \\[\\d{1,2}, \\d{1,2}, 2\\d\\d, 255\\]"},
        {runTimecodeGroup, "TIMECODE OK"},
        {runTransitionsGroup, "TRANSITIONS OK head=true plan=true dip=true conceal=true"},
        {runGapsPasteGroup, "GAPS\\+PASTE OK gap=true all=true paste=true"},
        {runOverwriteLinksGroup, "OVERWRITE LINKS OK left=true right=true pictureOnly=true"},
    };
    for (const Case& c : cases) {
        // A new run for each group keeps its lines and verdict apart from the others. The folder
        // is shared, so one check after the loop covers all of them.
        CollectedRun collected(folder.path(), folder.path(), SelfTestServices{});
        c.group(collected.run);
        expectLines(collected.lines, {c.line});
        EXPECT_TRUE(collected.run.allPassed()) << c.line;
    }
    EXPECT_TRUE(folder.entries().empty()) << "these groups write no files";
}

TEST(MediaStretchGroups, LocalCombinedWithoutAPlanFailsEveryCheckButTheParts) {
    // The planner gives no plan at all. The parts are still counted as 3, so that number does not
    // depend on planning.
    const LocalCombinedResult none = measureLocalCombined(
        [](const auto&, const QString&, const MagicPointers&, EditorModel&) { return std::optional<MagicPlan>(); });
    EXPECT_EQ(localCombinedLine(none), "LOCAL COMBINED FAIL parts=3 added=false title=false captions=false");
}

TEST(MediaStretchGroups, LocalCombinedTitleMustEndWithTheAddedClip) {
    Project edited;
    const MediaAsset heli = sampleAsset(MediaKind::video, 8, true, "Heli.mov");
    Clip added = selfTestClip(ClipKind::video, edited.videoTracks[0].id, heli.id, 3, 8);
    // The added clip ends at 3 + 8 = 11. This title ends at 11.04 and is accepted, while a
    // duration of 5.05 puts the end at 11.05 and is refused.
    Clip title = selfTestClip(ClipKind::text, edited.videoTracks[1].id, std::nullopt, 6, 5.04);
    title.text.string = "Title";
    edited.clips.assign({added, title});
    EXPECT_TRUE(judgeLocalCombined(3, edited, heli.id).title);
    title.duration = 5.05;
    // The project holds copies, so a change to the local clips takes effect only once they are
    // assigned again.
    edited.clips.assign({added, title});
    EXPECT_FALSE(judgeLocalCombined(3, edited, heli.id).title);
    // A start 0.011 s away from 3 is already too far for the added clip.
    added.start = 3.011;
    title.duration = 5.05;
    edited.clips.assign({added, title});
    EXPECT_FALSE(judgeLocalCombined(3, edited, heli.id).added);
}

// Pauses that return at once leave the store no turn to end the opening: the poll makes its 40 checks,
// each with a pause, and the clip never shows as missing.
TEST(MediaStretchGroups, OpeningPollMakesAtMostFortyChecks) {
    int pauses = 0;
    const OpeningResult result = measureOpening([&](std::chrono::milliseconds pause) {
        // Forty pauses of 50 ms make 2 s, the longest a real run waits for the file to show as
        // missing.
        EXPECT_EQ(pause, std::chrono::milliseconds(50));
        ++pauses;
    });
    EXPECT_EQ(pauses, 40);
    EXPECT_EQ(result.pauses, 40);
    EXPECT_TRUE(result.notRedWhileOpening);
    EXPECT_FALSE(result.redWhenMissing);
    EXPECT_EQ(openingLine(result), "OPENING FAIL notRedWhileOpening=true redWhenMissing=false");
}

TEST(MediaStretchGroups, ARippleTrimThatDoesNothingFailsWithTheUntrimmedLayout) {
    // Nothing moves, so the layout keeps its 4 s and 8 s ends where a good trim gives 3 and 7. The
    // undo check still passes, because the layout already equals the one at the start. It means
    // something only together with the other checks.
    const RippleTrimResult result = measureRippleTrim([](EditorModel&, bool) {});
    EXPECT_EQ(rippleTrimLine(result),
              "RIPPLE TRIM FAIL q=false [0.0-4.0 0.0-4.0 0.0-8.0 4.0-8.0] w=false selected=false undo=true");
}

TEST(MediaStretchGroups, ZoomToolGoesOnWhenGetProjectFails) {
    useProgramTools();
    // A missing report costs only the "shown" check. The zooms and the refusals are still tried
    // afterwards.
    const ZoomToolResult result = measureZoomTool([](EditorModel&) { return std::optional<MCPContent>(); });
    EXPECT_EQ(zoomToolLine(result), "ZOOM TOOL FAIL in=true shown=false out=true off=true refusesBad=true ");
    // A report without the move's key does not count either.
    const ZoomToolResult plain = measureZoomTool(
        [](EditorModel&) { return std::optional<MCPContent>(MCPContent{{{"type", "text"}, {"text", "{\"zoomed\":1}"}}}); });
    EXPECT_FALSE(plain.shown);
}

TEST(MediaStretchGroups, ZoomToolLineEndsWithTheZoomInError) {
    ZoomToolResult failed;
    failed.inError = "clip_id is needed (see get_project).";
    EXPECT_EQ(zoomToolLine(failed),
              "ZOOM TOOL FAIL in=false shown=false out=false off=false refusesBad=false clip_id is needed (see "
              "get_project).");
}

// The run's own preferences decide, and a person's "timeStyle" or "zoomMoveMode" would fail a correct build;
// the program keeps them out with its private home (SelfTestProgram shows that).
TEST(MediaStretchGroups, TimeStyleAndZoomModeOfTheStoreDecide) {
    TempFolder folder;
    // Each store has its own file in the temporary folder, so no setting carries over from one to
    // the next.
    Preferences defaults(folder / "defaults.json");
    EXPECT_TRUE(measureTimecode(defaults));
    EXPECT_TRUE(measureZoom(defaults).toggle);

    Preferences person(folder / "person.json");
    person.set("timeStyle", "simple");
    person.set(std::string(ZoomMove::modePreference), "out");
    EXPECT_FALSE(measureTimecode(person));
    EXPECT_EQ(timecodeLine(false), "TIMECODE FAIL");
    const ZoomResult zoom = measureZoom(person);
    EXPECT_FALSE(zoom.toggle);
    // Only the toggle follows the stored mode. The other zoom checks have to hold whatever the
    // preference says.
    EXPECT_TRUE(zoom.inOut && zoom.linear && zoom.modes && zoom.edge && zoom.split && zoom.drawn);

    Preferences inOut(folder / "inOut.json");
    // Setting this mode gives the same result as the store above in which nothing was set.
    inOut.set(std::string(ZoomMove::modePreference), "inOut");
    EXPECT_TRUE(measureZoom(inOut).toggle);
}

TEST(MediaStretchGroups, ZoomWeightsAndTransitionSpans) {
    const ZoomMove m = ZoomMove::make(ZoomMode::inOut, 8);
    // The ramp lasts 2 s, so 0.5 s in is t = 0.25, and the smooth curve 3t² − 2t³ gives 0.1875 −
    // 0.03125 = 0.15625. The linear move at 1 s gives 1/2. These fractions are exact in binary, so
    // plain equality is enough.
    EXPECT_EQ(m.weight(0.5), 0.15625);
    ZoomMove linear = m;
    linear.smooth = false;
    EXPECT_EQ(linear.weight(1), 0.5);
    EXPECT_LT(ZoomMove::make(ZoomMode::zoomOut, 8).weight(7.99), 0.0001);

    const TransitionsResult t = measureTransitions();
    EXPECT_EQ(transitionsLine(t), "TRANSITIONS OK head=true plan=true dip=true conceal=true");
    TransitionsResult noHead = t;
    noHead.head = false;
    EXPECT_EQ(transitionsLine(noHead), "TRANSITIONS FAIL head=false plan=true dip=true conceal=true");
}

TEST(MediaStretchGroups, PasteNeedsANewPairSharingOneNewLink) {
    Project p;
    const Uuid l = Uuid::random();
    const Uuid fresh = Uuid::random();
    auto at = [&](ClipKind kind, std::optional<Uuid> link) {
        Clip c = selfTestClip(kind, kind == ClipKind::audio ? p.audioTracks[0].id : p.videoTracks[0].id, std::nullopt,
                              10, 2);
        c.linkID = link;
        return c;
    };
    // The originals share the link l. A pasted pair needs a video and a sound clip with new ids
    // and one common link other than l, and each refusal below breaks one of these rules.
    const Clip v = at(ClipKind::video, l), a = at(ClipKind::audio, l);
    EXPECT_TRUE(isNewLinkedPair({at(ClipKind::video, fresh), at(ClipKind::audio, fresh)}, v, a, l));
    // Two absent links compare equal, so checking only that the links match would let this pair
    // through.
    EXPECT_FALSE(isNewLinkedPair({at(ClipKind::video, std::nullopt), at(ClipKind::audio, std::nullopt)}, v, a, l))
        << "pasted clips without links";
    EXPECT_FALSE(isNewLinkedPair({at(ClipKind::video, fresh), at(ClipKind::audio, Uuid::random())}, v, a, l));
    EXPECT_FALSE(isNewLinkedPair({at(ClipKind::video, l), at(ClipKind::audio, l)}, v, a, l));
    EXPECT_FALSE(isNewLinkedPair({at(ClipKind::video, fresh)}, v, a, l));
    Clip sameID = at(ClipKind::video, fresh);
    sameID.id = v.id;
    EXPECT_FALSE(isNewLinkedPair({sameID, at(ClipKind::audio, fresh)}, v, a, l));
}

TEST(MediaStretchGroups, PictureOnlyNeedsAnUnlinkedRightPart) {
    Project p;
    Clip right = selfTestClip(ClipKind::video, p.videoTracks[0].id, std::nullopt, 5, 5);
    // The title covers 3–5 and the right part begins where it ends. The title alone has no link
    // either, so finding nothing linked is not enough: the right part itself has to be there.
    const Clip title = selfTestClip(ClipKind::text, p.videoTracks[0].id, std::nullopt, 3, 2);
    EXPECT_TRUE(isUnlinkedRightPart({title, right}));
    EXPECT_FALSE(isUnlinkedRightPart({title})) << "a title overwrite with no right part";
    right.linkID = Uuid::random();
    EXPECT_FALSE(isUnlinkedRightPart({title, right}));
}

}  // namespace
}  // namespace lumivane
