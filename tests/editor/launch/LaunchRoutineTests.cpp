// The launch routine: which of its three paths a command line takes, how switches are read, the chain's
// set-up and panel checks, the loop check, and autosave while a scripted run's chain runs.
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <fstream>
#include <iterator>

#include "editor/launch/LaunchTestSupport.h"
#include "editor/launch/PanelChecks.h"
#include "model/ProjectQueries.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;

// Tests in this fixture share one recorder for waits and report lines. Starting a second editor in
// the same test adds to the first one's records unless they are cleared in between.
class LaunchRoutineTest : public LaunchTest {
protected:
    // An untitled session with a two-clip project kept in the recovery file, as the last session.
    void keepUntitledSession() {
        // One clip of 4 s, then a second starting at 4 s and lasting 2 s. projectWithClip alone
        // gives one clip, so a count of two later on shows that the project came from the recovery
        // file.
        Project recovered = projectWithClip(4);
        recovered.clips.push_back(clipOn(recovered.videoTracks[0].id, 4, 2));
        // A failed ASSERT returns from this helper, not from the test that called it, and the
        // preference below is then left unset.
        ASSERT_TRUE(writeProjectFile(EditorModel::recoveryURL(), recovered, SavedDocument::Style::compact).ok());
        prefs->set("lastSession", "untitled");
    }
};

TEST_F(LaunchRoutineTest, WithoutArgumentsItWaitsForTheLaunchThenRestoresAndReportsNothing) {
    keepUntitledSession();
    int launchingChecks = 0;
    // The counter goes up before the comparison: calls one to three answer true, the fourth
    // answers false and ends the waiting.
    hooks->launching = [&] { return ++launchingChecks <= 3; };
    auto editor = launch({"lumivane"});
    ASSERT_TRUE(untilLaunched(*editor));
    EXPECT_EQ(editor->project().clips.size(), 2u);
    EXPECT_TRUE(lines.empty());
    // Three waits of 20 ms while launching, none after.
    EXPECT_EQ(waits, (std::vector<double>{0.02, 0.02, 0.02}));
    EXPECT_FALSE(editor->launchRoutine()->chainRunning());
}

// LaunchArguments gives no value for a switch in the last place, so this command line goes the way
// of one without arguments and the kept session comes back.
TEST_F(LaunchRoutineTest, OpenAsTheLastArgumentCountsAsAbsent) {
    keepUntitledSession();
    auto restored = launch({"lumivane", "--open"});
    ASSERT_TRUE(untilLaunched(*restored));
    EXPECT_EQ(restored->project().clips.size(), 2u);

    // With "--selftest" as well there is neither a restore nor a chain.
    auto selfTest = launch({"lumivane", "--selftest", "--open"});
    ASSERT_TRUE(untilLaunched(*selfTest));
    EXPECT_TRUE(selfTest->project().clips.empty());
}

TEST_F(LaunchRoutineTest, DocumentsOpenedAtLaunchWinOverTheRestore) {
    keepUntitledSession();
    EditorSetup setup;
    setup.launch = hooks;
    // The hook says that documents were opened but opens none. An empty project at the end
    // therefore means that the restore was skipped, not that a document replaced it.
    setup.openedAtLaunch = [] { return true; };
    // launch() fills in an EditorSetup of its own, so a test that needs a further field calls
    // makeEditor and passes the hooks itself.
    auto editor = makeEditor({"lumivane"}, std::move(setup));
    ASSERT_TRUE(untilLaunched(*editor));
    EXPECT_TRUE(editor->project().clips.empty());
}

TEST_F(LaunchRoutineTest, ASeekThatDoesNotParseIsSkippedAndPlayStillRuns) {
    const auto file = projectFile();
    // "abc" is a value, but number() reads nothing from it. The seek is dropped together with its
    // 1.5 s pause, and the chain carries on to the next switch.
    auto editor = launch({"lumivane", "--open", file.string(), "--seek", "abc", "--play"});
    ASSERT_TRUE(untilLaunched(*editor));
    EXPECT_EQ(editor->fileURL(), file);
    EXPECT_TRUE(editor->isPlaying());
    EXPECT_FALSE(waitedFor(1.5));
    EXPECT_TRUE(lines.empty());
}

TEST_F(LaunchRoutineTest, RowsAreHeldIntoTheirRange) {
    const auto file = projectFile();
    // The range is 30 to 110. A request outside it is moved to the nearer end rather than ignored:
    // 200 becomes 110 and 10 becomes 30.
    for (const auto& [asked, kept] : {std::pair{"200", 110.0}, std::pair{"10", 30.0}}) {
        SCOPED_TRACE(asked);
        auto editor = launch({"lumivane", "--open", file.string(), "--rows", asked});
        ASSERT_TRUE(untilLaunched(*editor));
        EXPECT_EQ(editor->view().rowHeight(), kept);
    }
}

TEST_F(LaunchRoutineTest, SetUpSwitchesSeekZoomAndSelect) {
    Project project = projectWithClip(10);
    const Clip& first = project.clips[0];
    Clip sound = clipOn(project.audioTracks[0].id, ClipKind::audio, 0, 10);
    // The picture and the sound share one linkID, so selecting the first clip has to bring its
    // partner along.
    project.clips.edit(0).linkID = sound.linkID = Uuid::random();
    project.clips.push_back(sound);
    // This clip has no link and starts where the first ends. It must stay out of the selection,
    // which tells "the first and its partner" from "everything".
    project.clips.push_back(clipOn(project.videoTracks[0].id, 10, 2));
    const auto file = home / "Linked.lumi";
    ASSERT_TRUE(writeProjectFile(file, project, SavedDocument::Style::document).ok());

    auto editor = launch({"lumivane", "--open", file.string(), "--seek", "2.5", "--pps", "120", "--select-first"});
    ASSERT_TRUE(untilLaunched(*editor));
    EXPECT_DOUBLE_EQ(editor->playhead, 2.5);
    EXPECT_DOUBLE_EQ(editor->view().pps(), 120);
    EXPECT_DOUBLE_EQ(editor->view().scrollX(), 0);
    EXPECT_EQ(editor->selection(), (UuidSet{first.id, sound.id}));
    // Waits are recorded at their nominal length. With timeScale at 0.05, each of these 1.5 s
    // waits takes about 75 ms.
    EXPECT_EQ(waits, (std::vector<double>{1.5, 1.5}));
}

TEST_F(LaunchRoutineTest, TheTimeDisplayToggleReportsFourPasses) {
    const auto file = projectFile();
    // The starting style is fixed because the first pass reports the style after a switch: from
    // timecode the passes read simple, timecode, simple, timecode. Four switches, an even number,
    // end on the style they began with.
    themes->setTimeStyle(TimeStyle::timecode);
    auto editor = launch({"lumivane", "--open", file.string(), "--seek", "4.2", "--toggle-time"});
    ASSERT_TRUE(untilLaunched(*editor));
    // Six samples are taken in each pass, and all must equal the place sought, so changing the
    // display may not move the playhead. The exact text works because numbers are written in their
    // shortest form, 4.2 and not a longer neighbour.
    const std::string samples = " playhead 4.2 -> [4.2, 4.2, 4.2, 4.2, 4.2, 4.2]\n";
    EXPECT_EQ(lines, (std::vector<std::string>{"TOGGLE TIME simple" + samples, "TOGGLE TIME timecode" + samples,
                                               "TOGGLE TIME simple" + samples, "TOGGLE TIME timecode" + samples}));
    EXPECT_EQ(themes->timeStyle(), TimeStyle::timecode);
}

TEST_F(LaunchRoutineTest, OnlyTheExactThemeNamesSwitchAndOnlyThenAfterAWait) {
    const auto file = projectFile();
    // A theme that neither run asks for, so a switch made by mistake would show.
    themes->setTheme(AppTheme::amber);
    auto skipped = launch({"lumivane", "--open", file.string(), "--switch-theme", "Dark"});
    ASSERT_TRUE(untilLaunched(*skipped));
    EXPECT_FALSE(waitedFor(2));
    EXPECT_EQ(themes->theme(), AppTheme::amber);

    // Both runs add to the same list of waits. The check above found no 2 s wait after the first,
    // so one found now belongs to this run.
    auto switched = launch({"lumivane", "--open", file.string(), "--switch-theme", "grey"});
    ASSERT_TRUE(untilLaunched(*switched));
    EXPECT_TRUE(waitedFor(2));
    EXPECT_EQ(themes->theme(), AppTheme::grey);
}

TEST_F(LaunchRoutineTest, TheMediaMenuNeedsTheLibraryListOnScreen) {
    const auto file = projectFile();
    // An empty frame stands for a list that is not on screen. The step then ends before its first
    // wait, hence the empty list below.
    hooks->anchorFrame = [](const QString&) { return std::optional<QRectF>(); };
    auto editor = launch({"lumivane", "--open", file.string(), "--media-menu", "header"});
    ASSERT_TRUE(untilLaunched(*editor));
    EXPECT_TRUE(waits.empty());

    const QRectF list(100, 200, 300, 400);  // window coordinates, y down
    // For this rectangle, "header" lands 60 right of the left edge (100 + 60) and 22 above the top
    // (200 - 22). "x" lands at half the width (100 + 150) and 30 above the bottom edge (600 - 30).
    EXPECT_EQ(mediaMenuPoint(list, "header"), QPointF(160, 178));
    EXPECT_EQ(mediaMenuPoint(list, "x"), QPointF(250, 570));
}

TEST_F(LaunchRoutineTest, TheCurveMenuWaitsThenGoesOnWithOrWithoutTheInspectorsMenu) {
    // The full-screen viewer's wait after it shows that the chain went on.
    const auto file = projectFile();
    auto without = launch({"lumivane", "--open", file.string(), "--curve-menu", "--viewer-fullscreen"});
    ASSERT_TRUE(untilLaunched(*without));
    EXPECT_EQ(waits, (std::vector<double>{0.5, 0.3}));

    // A menu nobody closes is closed after its limit, and the chain goes on.
    QPointer<QMenu> shown;
    hooks->curveMenu = [&](FadeCurve chosen, bool rising, std::function<void(FadeCurve)>) {
        EXPECT_EQ(chosen, FadeCurve::easeIn);
        EXPECT_TRUE(rising);
        auto* menu = new QMenu;
        menu->addAction("Linear");
        QAction* marked = menu->addAction("Exponential");
        shown = menu;
        return LaunchHooks::CurveMenu{menu, marked};
    };
    waits.clear();
    auto with = launch({"lumivane", "--open", file.string(), "--curve-menu", "--viewer-fullscreen"});
    ASSERT_TRUE(runUntil([&] { return shown && shown->isVisible(); }, 60000));
    // While the menu is open only the wait before it has been recorded. The viewer's 0.3 s is
    // still missing, which shows that the chain is held here until the menu closes.
    EXPECT_EQ(waits, std::vector<double>{0.5});
    ASSERT_TRUE(untilLaunched(*with));
    EXPECT_EQ(waits, (std::vector<double>{0.5, 0.3}));
    // The event loop keeps running here because the menu may be destroyed a little after the chain
    // has ended.
    EXPECT_TRUE(runUntil([&] { return shown.isNull(); }));
}

TEST_F(LaunchRoutineTest, TheLoopCheckLoopsAShortRangeReportsAndEndsTheProcess) {
    const auto file = projectFile(10);
    const std::string stored = bytesOf(file);
    // The scrub check is asked for as well, to show that the loop check ends the run before the
    // chain gets to it.
    auto editor = launch({"lumivane", "--open", file.string(), "--loop-test", "inout", "--scrub-test"});
    std::optional<double> playedFrom;
    QObject::connect(editor.get(), &EditorModel::isPlayingChanged, [&] {
        // Only the first start is kept; a later change to playing must not overwrite the position.
        // The connection is made before the event loop runs the chain.
        if (editor->isPlaying() && !playedFrom) playedFrom = editor->playhead;
    });
    hostSeconds = 0;
    tickAt60Hz(*editor);
    // This must follow tickAt60Hz, which creates the ticker. Qt calls the functors in the order
    // they were connected, so the editor ticks first and hostSeconds then moves on by exactly
    // 1/60, even when the timer itself fires late.
    QObject::connect(ticker.get(), &QTimer::timeout, [&] { hostSeconds += 1.0 / 60; });
    ASSERT_TRUE(untilLaunched(*editor));

    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(editor->project().inPoint, 3.0);
    EXPECT_EQ(editor->project().outPoint, 4.5);
    // Playback starts inside the 3.0 to 4.5 range, half a second before its end, so the first wrap
    // comes soon.
    EXPECT_EQ(playedFrom, 4.0);
    EXPECT_TRUE(editor->loop());
    EXPECT_FALSE(editor->isPlaying());
    // Stops the test before lines.size() - 2 could wrap round to a huge index.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("LOOP typical frame "));
    EXPECT_TRUE(lines.back().starts_with("LOOP wraps="));
    // The scrub check after it never ran.
    EXPECT_FALSE(waitedFor(4));

    // The test edit (the in/out range) is dirty; on the way out it is let go: neither the document nor
    // the recovery file gets it.
    editor->autosave();
    EXPECT_EQ(bytesOf(file), stored);
    EXPECT_FALSE(fs::exists(EditorModel::recoveryURL()));
}

// The person's own work waits in the recovery file for the next launch: an untitled project, or a
// document's unsaved changes. A scripted run of another project, whose switches edit it, autosaves,
// starts a new document and quits, leaves that file and both preferences as it found them and never
// writes the project it opened; the next launch brings the person's work back as it was.
TEST_F(LaunchRoutineTest, AScriptedRunLeavesThePersonsRecoveryAndSessionAsItFoundThem) {
    struct Kept {
        const char* what;
        std::optional<fs::path> document;  // none: an untitled session
    };
    // The untitled case comes first because keepUntitledSession does not clear recoveryFor, which
    // the second case sets.
    for (const Kept& person : {Kept{"untitled work", std::nullopt}, Kept{"a document's changes", home / "Mine.lumi"}}) {
        SCOPED_TRACE(person.what);
        keepUntitledSession();
        if (person.document) {
            // The saved document has one clip and the recovery file two, so the two clips expected
            // at the end can only be the unsaved changes.
            ASSERT_TRUE(writeProjectFile(*person.document, projectWithClip(4), SavedDocument::Style::document).ok());
            prefs->set("lastSession", person.document->string());
            prefs->set("recoveryFor", person.document->string());
        }
        const std::string recovery = bytesOf(EditorModel::recoveryURL());
        const auto session = prefs->stringValue("lastSession");
        const auto owner = prefs->stringValue("recoveryFor");
        Project opened = projectWithClip(10);
        const MediaAsset media = assetAt((home / "shot.mov").string());
        opened.assets.push_back(media);
        opened.clips.edit(0).assetID = media.id;
        const auto file = home / "Scripted.lumi";
        ASSERT_TRUE(writeProjectFile(file, opened, SavedDocument::Style::document).ok());
        const std::string stored = bytesOf(file);
        {
            // The inner block destroys the scripted editor before the files are compared, so
            // whatever it does on its way out is covered too.
            auto scripted = launch({"lumivane", "--open", file.string(), "--select-first", "--reverse-first"});
            ASSERT_TRUE(untilLaunched(*scripted));
            // Without a real edit, finding the files unchanged afterwards would prove nothing.
            ASSERT_TRUE(scripted->project().clips[0].reversed.value_or(false));
            wallSeconds += 3;
            scripted->autosaveTick();
            // Autosave gets its chance in several states: with the opened project edited, in a new
            // empty document, and after that document was changed and allowed to close.
            scripted->newDocument();
            scripted->autosave();
            scripted->commit([](Project& p) { p.clips.push_back(clipOn(p.videoTracks[0].id, 0, 1)); });
            EXPECT_TRUE(scripted->canClose(true)) << "its test edits go without a question";
            scripted->autosave();
        }
        EXPECT_EQ(bytesOf(EditorModel::recoveryURL()), recovery);
        EXPECT_EQ(prefs->stringValue("lastSession"), session);
        EXPECT_EQ(prefs->stringValue("recoveryFor"), owner);
        EXPECT_EQ(bytesOf(file), stored);

        auto next = launch({"lumivane"});
        ASSERT_TRUE(untilLaunched(*next));
        // Empty for the untitled session, the document's own path for the other: the restored work
        // must return to where it belongs.
        EXPECT_EQ(next->fileURL(), person.document);
        ASSERT_EQ(next->project().clips.size(), 2u);
        EXPECT_FALSE(next->project().clips[0].reversed.value_or(false));
        EXPECT_TRUE(next->isDirty());
    }
}

TEST_F(LaunchRoutineTest, AutosaveKeepsTheOpenFileDuringTheChainAndSavesInPlaceAfterIt) {
    const auto file = projectFile(10);
    const std::string stored = bytesOf(file);
    std::string duringChain;
    // The co_return makes this lambda a coroutine, and its frame reaches the captures through the
    // lambda object, which hooks keeps alive. duringChain starts empty, so a hook that did not run
    // would fail the comparison below.
    hooks->captionsTest = [&](LaunchRoutine& routine) -> LaunchTask {
        routine.model().commit([](Project& p) { p.inPoint = 1; });
        routine.model().autosave();
        duringChain = bytesOf(file);
        co_return;
    };
    auto editor = launch({"lumivane", "--open", file.string()});
    ASSERT_TRUE(untilLaunched(*editor));
    EXPECT_EQ(duringChain, stored);
    EXPECT_FALSE(editor->scriptedRun());

    // The chain has ended: an ordinary session, whose autosave writes the document.
    editor->autosave();
    // The inPoint set during the chain was held back until now; this save is the first to put it
    // in the file.
    EXPECT_NE(bytesOf(file), stored);
    EXPECT_FALSE(editor->isDirty());
}

TEST_F(LaunchRoutineTest, ACancelledRoutineHurriesThroughItsWaits) {
    const auto file = projectFile();
    // Waits run at full length here. A single 1.5 s wait would outlast the 1000 ms allowed after
    // the cancel, so passing shows that they were cut short, while both switches still take
    // effect.
    hooks->timeScale = 1;
    auto editor = launch({"lumivane", "--open", file.string(), "--seek", "5", "--pps", "90"});
    ASSERT_TRUE(runUntil([&] { return editor->launchRoutine()->started() && !waits.empty(); }));
    editor->launchRoutine()->cancel();
    ASSERT_TRUE(untilLaunched(*editor, 1000));
    EXPECT_DOUBLE_EQ(editor->playhead, 5);
    EXPECT_DOUBLE_EQ(editor->view().pps(), 90);
}

TEST_F(LaunchRoutineTest, TheFullScreenViewerIsTheChainsLastStep) {
    const auto file = projectFile();
    QWidget window;
    window.setObjectName("main");
    window.show();
    auto editor = launch({"lumivane", "--open", file.string(), "--viewer-fullscreen", "--show-export", "--show-agents"});
    QWidget* entered = nullptr;
    // Set after launch() but before the event loop runs the chain. The widget handed over must be
    // the window named "main", which is declared before the editor and so outlives it.
    editor->enterViewerFullScreen = [&](QWidget* w) { entered = w; };
    ASSERT_TRUE(untilLaunched(*editor));
    EXPECT_TRUE(editor->viewerOnly());
    EXPECT_EQ(entered, &window);
    EXPECT_TRUE(editor->showExport());
    EXPECT_TRUE(editor->showAgents());
    EXPECT_EQ(waits, std::vector<double>{0.3});
}

}  // namespace
}  // namespace lumivane::testsupport
