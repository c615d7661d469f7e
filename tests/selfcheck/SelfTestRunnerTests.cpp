/*
 * Runs lists of self-test groups through SelfTestRunner and checks the report lines they log and
 * the exit status of the verdict. A group is a callable that takes the run, logs lines to it and
 * may record a pass or a fail; groups in a list share that run and its project, so their order
 * matters. The early tests use small lambdas or a few real groups on empty folders. The
 * SelfTestRun_ tests send the full group list over generated media, with a scripted export engine
 * that notes what it was asked to do, and then check the order of the lines as well as the files
 * left in the output folder.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeExporter.h"
#include "SelfTestSamples.h"
#include "platform/files/ProjectFile.h"
#include "platform/prefs/Preferences.h"
#include "selfcheck/ExportAndReport.h"
#include "selfcheck/SelfTestGroups.h"
#include "selfcheck/SelfTestRunner.h"
#include "selfcheck/groups/CaptionChecksGroup.h"
#include "selfcheck/groups/MediaDeleteGroup.h"
#include "selfcheck/groups/PlannerChecksGroup.h"
#include "selfcheck/groups/RelinkGroup.h"
#include "selfcheck/groups/ReloadGroup.h"
#include "selfcheck/groups/RotatedReloadGroup.h"
#include "selfcheck/groups/ShortcutsGroup.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Lines = std::vector<std::string>;

// Covers the frame that the runner puts around the groups: a base track line first, the groups'
// lines in list order, then one verdict line. A recorded fail doesn't stop the run: after "A FAIL"
// the group "B OK" still reports, and the exit status is 1.
TEST(SelfTestRunner, LinesVerdictAndEarlyEnd) {
    TempFolder folder;
    struct Case {
        bool baseTrack;
        std::vector<SelfTestGroup> groups;
        Lines lines;
        int exitStatus;
    };
    // Builds a group that logs one line. Without a second argument it records nothing, so the line
    // can't move the verdict either way; "B SKIP none" between two passes still gives SELFTEST OK.
    auto line = [](std::string text, std::optional<bool> passed = std::nullopt) {
        return SelfTestGroup([text, passed](SelfTestRun& run) {
            run.log(text);
            if (passed) run.record(*passed);
        });
    };
    // Ends the run from inside a group. The reason lands on the verdict line, the status is 1, and
    // the group listed after it must not log, which is why "never" is missing from the expected
    // lines.
    auto ending = [](SelfTestRun& run) { run.endEarly("no video asset"); };
    // The first case has no groups at all: with nothing recorded, the verdict is a pass.
    const Case cases[] = {
        {true, {}, {"base track: true", "SELFTEST OK"}, 0},
        {false, {line("A OK", true), line("B SKIP none"), line("C OK", true)},
         {"base track: false", "A OK", "B SKIP none", "C OK", "SELFTEST OK"}, 0},
        {true, {line("A FAIL", false), line("B OK", true)}, {"base track: true", "A FAIL", "B OK", "SELFTEST FAIL"}, 1},
        {true,
         {line("IMPORT OK x"), ending, line("never")},
         {"base track: true", "IMPORT OK x", "SELFTEST FAIL no video asset"},
         1},
    };
    for (const Case& k : cases) {
        SelfTestServices services;
        // Left unset, this service makes the run report "base track: false", which alone doesn't
        // fail it.
        if (k.baseTrack) services.baseTrackLoaded = [] { return true; };
        // The run inside holds a callback that points back at this object's lines, so a
        // CollectedRun has to stay where it was built and not be copied or moved.
        CollectedRun collected(folder.path(), folder.path(), services);
        const auto verdict = SelfTestRunner(k.groups).run(collected.run);
        // These lines are compared as plain text; the tests that call expectLines match regular
        // expressions instead.
        EXPECT_EQ(collected.lines, k.lines);
        EXPECT_EQ(verdict.exitStatus(), k.exitStatus);
    }
}

// The verdict over what the real groups record, on paths that are cheap to reach: a media folder without
// the relink and reload fixtures makes RELINK and RELOAD say SKIP, which counts as passed; no rot/ beside
// the output folder makes RELOAD ROTATED say SKIP, which counts as failed; one imported file fails MEDIA
// DELETE, and the closing groups after it still run. The upscaler is always there on this system, so its
// SKIP line comes from a stand-in that, like the real group's skip, records nothing.
TEST(SelfTestRunner, VerdictOverTheRecordedResults) {
    TempFolder media, outer, home;
    // One preferences file serves all three cases, and each of them expects SHORTCUTS OK, so the
    // shortcuts group has to work again on whatever its earlier run left here.
    Preferences preferences(home / "preferences.json");
    const SelfTestGroup upscaleSkip = [](SelfTestRun& run) {
        run.log("UPSCALE SKIP the upscaler isn't available on this computer");
    };
    // The group needs the preferences as well as the run, so a lambda supplies them. It holds a
    // reference, so the preferences must outlive each list that contains it.
    const SelfTestGroup shortcuts = [&preferences](SelfTestRun& run) { runShortcutsGroup(run, preferences); };
    const std::vector<SelfTestGroup> closing{runMediaDeleteGroup, runPlannerChecksGroup, shortcuts, runCaptionsGroup};
    // Takes the first list by value and returns it extended, so calls can be nested and shared
    // lists such as closing stay unchanged for the next case.
    const auto concat = [](auto first, const auto& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    // The offsets follow the order of closingGroupLines. Entry 0 is the DOWNLOAD line, whose group
    // isn't run here, so this starts at MEDIA DELETE; the next list starts one later, at SHOWING,
    // because the failing case supplies its own MEDIA DELETE line. A line added at the front of
    // closingGroupLines shifts both.
    const Lines afterDownload(closingGroupLines.begin() + 1, closingGroupLines.end());
    const Lines afterMediaDelete(closingGroupLines.begin() + 2, closingGroupLines.end());
    // The dots are escaped because expectLines treats each expected line as a pattern that must
    // match the whole text.
    const std::string relinkSkip = "RELINK SKIP needs a_main\\.mp4 and b_tone\\.wav in the media folder";
    const std::string reloadSkip = "RELOAD SKIP needs two videos of different lengths in the media folder";
    const std::string rotatedSkip =
        "RELOAD ROTATED SKIP needs rot/plain\\.mov and rot/tagged\\.mov next to the out folder";
    struct Case {
        const char* name;
        int imported;  // the main video with sound, then a sound file
        std::vector<SelfTestGroup> groups;
        Lines lines;
        int exitStatus;
    };
    const Case cases[] = {
        {"all pass, three SKIPs among them", 2,
         concat(std::vector<SelfTestGroup>{runRelinkGroup, runReloadGroup, upscaleSkip}, closing),
         concat(concat(Lines{"base track: false", relinkSkip, reloadSkip, "UPSCALE SKIP .*"}, afterDownload),
                Lines{"SELFTEST OK"}),
         0},
        {"MEDIA DELETE fails", 1, closing,
         concat(concat(Lines{"base track: false", "MEDIA DELETE FAIL gone=true undo=true redo=false"}, afterMediaDelete),
                Lines{"SELFTEST FAIL"}),
         1},
        {"RELOAD ROTATED SKIP", 2, {runRotatedReloadGroup, shortcuts},
         {"base track: false", rotatedSkip, "SHORTCUTS OK .*", "SELFTEST FAIL"}, 1},
    };
    for (const Case& k : cases) {
        // Adds the case name to failures reported in this pass of the loop, including those raised
        // inside expectLines.
        SCOPED_TRACE(k.name);
        // The output folder lies one level down, so that "next to the out folder" means the outer
        // temporary folder, which has no rot/ in it. The runner makes out itself in the first case
        // and finds it there in the later ones.
        CollectedRun collected(media.path(), outer / "out", SelfTestServices{});
        collected.run.project.assets.push_back(sampleAsset(MediaKind::video, 6, true, "a_main"));
        if (k.imported > 1) collected.run.project.assets.push_back(sampleAsset(MediaKind::audio, 3, true, "b_tone"));
        const auto verdict = SelfTestRunner(k.groups).run(collected.run);
        // A wrong number of lines ends only expectLines, not this test, so the exit status below
        // is still checked.
        expectLines(collected.lines, k.lines);
        EXPECT_EQ(verdict.exitStatus(), k.exitStatus);
    }
}

TEST(SelfTestRunner, MakesAMissingOutputFolderOrFailsAtOnceNamingIt) {
    TempFolder folder;
    bool ran = false;
    // Records a pass, so a status of 1 in this test can come only from the output folder and not
    // from the group.
    const std::vector<SelfTestGroup> groups{[&](SelfTestRun& run) {
        ran = true;
        run.record(true);
    }};
    // Both new and out are missing, so the runner has to make the parent folder too.
    CollectedRun made(folder.path(), folder / "new/out", SelfTestServices{});
    EXPECT_EQ(SelfTestRunner(groups).run(made.run).exitStatus(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "new/out"));
    EXPECT_TRUE(ran);

    // Cleared so that the last check speaks of the second run alone.
    ran = false;
    // A regular file in the place of a parent folder makes it impossible to create file/out.
    putFile(folder / "file", "a file, not a folder");
    CollectedRun refused(folder.path(), folder / "file/out", SelfTestServices{});
    EXPECT_EQ(SelfTestRunner(groups).run(refused.run).exitStatus(), 1);
    // A single line means that the run stops before the base track line. The check is fatal
    // because the next one reads the first element.
    ASSERT_EQ(refused.lines.size(), 1u);
    // Searching backwards from position 0 tests for a prefix, so the cause given after the colon
    // may be any text.
    EXPECT_EQ(refused.lines[0].rfind("SELFTEST FAIL output folder " + (folder / "file/out").string() + " can't be made: ", 0),
              0u)
        << refused.lines[0];
    EXPECT_FALSE(ran);
}

// Takes exportAndReport through its outcomes: success, an engine error, an export that never
// finishes, and no engine at all. Each gives one line with the bare file name, and only success
// returns true.
TEST(SelfTestRunner, ExportAndReportLines) {
    TempFolder out;
    ExportScript script;
    script.failures["empty.mp4"] = "The timeline is empty.";
    script.neverEnding.insert("stuck.wav");
    // The export of stuck.wav ends only when a limit runs out, so this run gets its own limits and
    // clock in place of the defaults.
    const SelfTestLimits limits{std::chrono::seconds(10), std::chrono::milliseconds(300), std::chrono::seconds(20),
                                tickingClock()};
    CollectedRun collected(out.path(), out.path(), fakeServices(script), limits);
    const Project project;
    ExportSettings wav;
    wav.format = ExportSettings::Format::wav;
    EXPECT_TRUE(exportAndReport(collected.run, project, {}, out / "a.mp4"));
    EXPECT_FALSE(exportAndReport(collected.run, project, {}, out / "empty.mp4"));
    EXPECT_FALSE(exportAndReport(collected.run, project, wav, out / "stuck.wav"));
    // The same export once more, to show that the one given up before it doesn't block the next.
    EXPECT_TRUE(exportAndReport(collected.run, project, {}, out / "a.mp4"));
    EXPECT_EQ(collected.lines, (Lines{"EXPORT OK a.mp4", "EXPORT FAIL empty.mp4: failed(\"The timeline is empty.\")",
                                      "EXPORT FAIL stuck.wav: timeout", "EXPORT OK a.mp4"}));
    // Only the export that timed out is cancelled; the one that failed had already ended.
    EXPECT_EQ(script.cancelled, 1);
    // The script keeps one entry for each export started, failed ones included: a.mp4 is 0,
    // empty.mp4 is 1 and stuck.wav is 2.
    EXPECT_EQ(script.settings[2], wav);

    CollectedRun withoutEngine(out.path(), out.path(), SelfTestServices{});
    EXPECT_FALSE(exportAndReport(withoutEngine.run, project, {}, out / "a.mp4"));
    EXPECT_EQ(withoutEngine.lines, (Lines{"EXPORT FAIL a.mp4: no export engine"}));
}

// The whole self-test on generated media, with an export engine that makes stand-in files.
class SelfTestRun_ : public MediaFixtureSuite {
protected:
    // Runs once for the whole suite. It hides the base class's function of the same name, so it
    // must call that one itself, and do so first, because fixtures is used right after. The
    // program's tools go into a registry shared by the process, which useProgramTools fills only
    // if it hasn't been filled yet.
    static void SetUpTestSuite() {
        MediaFixtureSuite::SetUpTestSuite();
        useProgramTools();
        // Named so that the sound file comes first: the order is by name, not by kind.
        fixtures->get("b_movie.mp4", joined(videoInput("testsrc", 160, 90, 30, 6), sineInput(44100, 6), h264Options(),
                                            aacOptions(), Arguments{"-shortest"}));
        // This is the only sound file, and b_movie.mp4 is the only video with sound, though
        // a_clip.mp4 comes before it by name. Groups that look for the first of either kind
        // therefore find these two.
        fixtures->get("a_sound.wav", joined(sineInput(44100, 3), Arguments{"-c:a", "pcm_s16le"}));
        // The library groups' silent clips (d_clip.mp4 lasts 3 s) ...
        for (const char* name : {"a_clip.mp4", "c_clip.mp4", "d_clip.mp4", "e_clip.mp4"})
            fixtures->get(name, joined(videoInput("testsrc", 160, 90, 25, std::string(name) == "d_clip.mp4" ? 3 : 1),
                                       h264Options()));
        // ... and the rotated reload's movies, which lie beside the output folder.
        rotated = new TempFolder;
        // The second movie is made from the first, so the order matters. The frames are 1280x720
        // and the copy is turned by 90 degrees for display, which is the 720x1280 that the RELOAD
        // ROTATED line reports.
        const auto plain = makeMediaFile(*rotated, "plain.mov", joined(videoInput("smptebars", 1280, 720, 25, 1), h264Options()));
        makeMediaFile(*rotated, "tagged.mov", turnedForDisplay(plain, 90));
    }
    static void TearDownTestSuite() {
        delete rotated;
        rotated = nullptr;
        MediaFixtureSuite::TearDownTestSuite();
    }
    // A pointer, so that the folder lives exactly from the suite's set-up to its tear-down; the
    // tests only copy from it.
    static inline TempFolder* rotated = nullptr;

    // The output folder, one level down in a folder that holds rot/ beside it.
    TempFolder sandbox;
    // Filled in anew for each test while the fixture object is built. It uses sandbox, which must
    // therefore stay declared above it. A failed copy throws, so no test starts with half a rot/
    // folder.
    const std::filesystem::path out = [this] {
        std::filesystem::create_directories(sandbox / "out");
        std::filesystem::create_directories(sandbox / "rot");
        for (const char* name : {"plain.mov", "tagged.mov"})
            std::filesystem::copy_file(*rotated / name, sandbox / "rot" / name);
        return sandbox / "out";
    }();
};

// The library groups' lines when all goes well, in the middle of the run's media stretch.
const std::vector<std::string> libraryGroupLines{
    "IMPORT SHOWN OK files=true folder=true agentLeavesIt=true revealInMedia=true selectAll=true",
    "UPSCALE OK sameWayUpAndColours=true edge=\\d+ px \\(plain \\d+\\) 1080p\u2192" "4K=\\d+\\.\\d ms a frame",
    "PROMISED FILES OK heldWhileUnsaved=true unusedCleared=true movedOnSave=true",
    "REPLACED FILE OK sameItemNewFile=true twoCandidatesLeftAlone=true",
    "RELOAD ROTATED OK portraitSize=true \\(720x1280\\) drawnTurned=true",
    "FOLDERS OK import=true added=true rename=true hidden=true undo=true moved=true trash=true picked=true "
    "delete=true"};

TEST_F(SelfTestRun_, EveryGroupInOrderWithAnExportEngine) {
    // The older project file has to be replaced by the run, while the file beside it has to
    // survive; both are checked at the end.
    putFile(out / "selftest.lumi", "an older file");
    putFile(out / "keep.txt", "left alone");
    ExportScript script;
    // The script keeps a pointer to the fixture's member, which outlives it.
    script.outFolder = &out;
    script.realFiles = {"ramp.mp4"};
    SelfTestLimits limits;
    limits.scrubPause = std::chrono::seconds(1);
    CollectedRun collected(fixtures->folder().path(), out, fakeServices(script), limits);
    const auto verdict = SelfTestRunner(selfTestGroups()).run(collected.run);

    // The stand-in engine writes no file but ramp.mp4: the groups that measure what they exported fail.
    std::vector<std::string> expected{
                 "base track: true",
                 "IMPORT OK a_clip\\.mp4 kind=video dur=1\\.0\\d* 160x90 fps=25\\.0 audio=false converted=false",
                 "IMPORT OK a_sound\\.wav kind=audio dur=3\\.0 0x0 fps=0\\.0 audio=true converted=false",
                 "IMPORT OK b_movie\\.mp4 kind=video dur=6\\.0\\d* 160x90 fps=30\\.0 audio=true converted=false",
                 "IMPORT OK c_clip\\.mp4 kind=video dur=1\\.0\\d* 160x90 fps=25\\.0 audio=false converted=false",
                 "IMPORT OK d_clip\\.mp4 kind=video dur=3\\.0\\d* 160x90 fps=25\\.0 audio=false converted=false",
                 "IMPORT OK e_clip\\.mp4 kind=video dur=1\\.0\\d* 160x90 fps=25\\.0 audio=false converted=false",
                 "project duration 4\\.5", "EXPORT OK edit_h264\\.mp4", "EXPORT OK edit_hevc_4k_web\\.mp4",
                 "EXPORT OK edit_noaudio\\.mp4", "EXPORT OK edit\\.wav", "EXPORT OK tone_0db\\.wav",
                 "EXPORT OK tone_plus6\\.wav", "EXPORT OK tone_minus12\\.wav",
                 "SPEED GROUP OK fast=\\[\\[0\\.0, 1\\.0\\], \\[1\\.0, 2\\.0\\], \\[4\\.0, 5\\.0\\]\\] "
                 "slow=\\[\\[0\\.0, 4\\.0\\], \\[4\\.0, 8\\.0\\], \\[8\\.0, 9\\.0\\]\\]",
                 "EXPORT OK ramp\\.mp4",
                 "RAMP OK footage=true length=\\d\\.\\d\\d together=true trips=true ends=true split=true "
                 "mirrored=true flat=true middle=true \\(\\d+\\.\\d\\ds\\) export=true lasts=true "
                 "\\((\\d\\.\\d\\d) of \\1\\)",
                 "VIEW LIMITS OK", "RELINK SKIP needs a_main\\.mp4 and b_tone\\.wav in the media folder",
                 "RELOAD OK unchanged=true noticed=true fitted=true undone=true",
                 "STICKY OK pulled=true grew=true speed=true", "TRACKS OK decode=true solo=true lock=true",
                 "HISTORY OK order=true file=true opensOld=true capped=true",
                 "AI RESULT SHOW OK same=true depth=\\d \\(was \\d+\\) tasks=\\d+",
                 "SEARCH WORDS OK ride=true vehicle=true feelings=true described=true everyday=true unchanged=true "
                 "labels=\\d+",
                 "MARKER MENTIONS OK labels=true found=true span=true \\(slow-mo from 0:12\\.4 to 0:20\\) title=true "
                 "at 25\\.0 fileWins=true",
                 "LOCAL TITLE OK end=true start=true newCut=true quotes=true",
                 "LOCAL CAPTIONS OK reads=true notTitle=true add=true remove=true",
                 "CAPTION UNDO OK both=true oneUndo=true redo=true", "LOCAL ADD OK reads=true counts=true placed=true .*",
                 "LOCAL COMBINED OK .*", "OPENING OK .*", "RIPPLE TRIM OK .*", "ZOOM TOOL OK .*", "LOCAL ZOOM OK .*"};
    expected.insert(expected.end(), libraryGroupLines.begin(), libraryGroupLines.end());
    // An export reports OK once the engine says it is done, even with no file written; the group
    // that then measures the file fails. That is why "EXPORT OK loud_14.wav" is followed by
    // LOUDNESS FAIL with dashes for its values.
    for (const char* line : {"ZOOM OK .*", "TIMECODE OK", "TRANSITIONS OK .*", "EXPORT OK ducked\\.wav", "DUCK spans=\\[\"\\d\\.\\d\\d-\\d\\.\\d\\d\"\\]", "EXPORT OK loud_14\\.wav", "LOUDNESS FAIL lufs=- peak=-", "PLACEMENT OK", "AUDIO SCRUB OK ready=true after=\\d+ms peak=0\\.\\d+ end=0\\.0", "METERS OK lit=true emptyOnStop=true",
                             "GAPS\\+PASTE OK .*", "OVERWRITE LINKS OK .*", "EXPORT OK freeze\\.mp4", "FREEZE FAIL shape=true held=false d=999\\.0 vs 999\\.0", "EXPORT OK reversed\\.mp4", "REVERSE FAIL length=0\\.0 start=999\\.0 end=999\\.0 forwards=999\\.0 audio=false", "EXPORT OK range\\.mp4", "RANGE FAIL length=0\\.0 kept=true opensOld=true snaps=true", "STICKY EDGE OK", "FILM PRINT OK worst=0\\.00\\d\\d", "GRADE PASTE OK copy=true paste=true pasted=true undo=true", "EXPORT OK vertical_left\\.mp4", "EXPORT OK vertical_right\\.mp4", "SHAPES FAIL size=\\(0\\.0, 0\\.0\\) leftVsRight=0\\.0",
                             "SELFTEST FAIL"})
        expected.push_back(line);
    // The verdict is already the last entry, so each insert at end() - 1 lands just before it, and
    // the blocks follow one another in the order of these statements: tool stage, magic draft,
    // agent connection, closing groups.
    expected.insert(expected.end() - 1, toolStageLines.begin(), toolStageLines.end());
    expected.insert(expected.end() - 1, magicDraftOKLine);
    // The test's application has no icon, so the Claude extension has none.
    expected.insert(expected.end() - 1, "AGENT CONNECT FAIL codex=true off=true backup=true claude=false launcher=true");
    expected.insert(expected.end() - 1, closingGroupLines.begin(), closingGroupLines.end());
    expectLines(collected.lines, expected);
    EXPECT_EQ(verdict.exitStatus(), 1);
    // The first export is edit_h264.mp4, as long as the "project duration 4.5" line says. Four
    // edit exports come first, so index 4 below is tone_0db.wav.
    EXPECT_EQ(script.durations[0], 4.5);
    EXPECT_EQ(script.durations[4], 2);  // a tone project

    // The project file holds the self-test project as it was built; other files stay.
    auto saved = readProjectFile(out / "selftest.lumi");
    ASSERT_TRUE(saved) << saved.error().message;
    // Compares the file on disk with the project in memory after the last group, so both a loss in
    // saving and a change left behind by a later group would show.
    EXPECT_EQ(*saved, collected.run.project);
    EXPECT_EQ(saved->clips.size(), 8u);  // with a silent second video among the media
    EXPECT_EQ(contentsOf(out / "keep.txt"), "left alone");
}

TEST_F(SelfTestRun_, AFailedExportFailsTheRunAndTheOthersStillRun) {
    ExportScript script;
    script.outFolder = &out;
    script.realFiles = {"ramp.mp4"};
    script.failures["edit_hevc_4k_web.mp4"] = "The encoder refused.";
    CollectedRun collected(fixtures->folder().path(), out, fakeServices(script));
    const auto verdict = SelfTestRunner(selfTestGroups()).run(collected.run);
    // The refused export also counts as started: four edit files take 0 to 3 and three tone files
    // take 4 to 6, so ramp.mp4 is 7.
    EXPECT_EQ(script.started[7], "ramp.mp4");  // after the seven edit and tone files
    const Lines& lines = collected.lines;
    const std::string failed = "EXPORT FAIL edit_hevc_4k_web.mp4: failed(\"The encoder refused.\")";
    EXPECT_NE(std::find(lines.begin(), lines.end(), failed), lines.end());
    // The groups after the failed export still run and pass.
    const auto ramp = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("RAMP OK "); });
    // Fatal, because the next line reads the entry after this one. That entry exists as long as
    // the verdict closes the list.
    ASSERT_NE(ramp, lines.end());
    EXPECT_EQ(*(ramp + 1), "VIEW LIMITS OK");
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("FOLDERS OK "); }),
              lines.end());
    // Finds the first line that begins with the given text, or the end of the list. The trailing
    // space in the prefixes keeps a longer word from matching.
    const auto at = [&lines](std::string_view start) {
        return std::find_if(lines.begin(), lines.end(), [start](const std::string& l) { return l.starts_with(start); });
    };
    // Makes sure that each line is there before the checks below read it and its neighbour. SHAPES
    // is sought without OK because that group fails here for want of its exported files.
    for (const char* start : {"SHAPES ", "AUTO PLAN OK ", "MCP TOOLS OK ", "MCP MORE OK "})
        ASSERT_NE(at(start), lines.end()) << start;
    EXPECT_EQ(*(at("SHAPES ") + 1), *at("AUTO PLAN OK ")) << "the tool server's stage follows the media stretch";
    EXPECT_EQ(*(at("AUTO PLAN OK ") + 1), *at("MCP TOOLS OK "));
    EXPECT_EQ(*(at("MCP TOOLS OK ") + 1), *at("MCP MORE OK "));
    ASSERT_NE(at("MAGIC DRAFT OK "), lines.end());
    // Index 1 on the iterator is the line after the match. Only the 14 characters of the prefix
    // are compared, so the outcome of that group doesn't matter here.
    EXPECT_EQ(at("MAGIC DRAFT OK ")[1].substr(0, 14), "AGENT CONNECT ");
    // The line before the verdict. The captions group logs two lines, and this is the second.
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 12), "CAPTIONS OK ") << "the closing groups run to the end";
    EXPECT_EQ(lines.back(), "SELFTEST FAIL");
    EXPECT_EQ(verdict.exitStatus(), 1);
}

}  // namespace
}  // namespace lumivane
