// The show on a live editor: start, clock, input filter, revert, play and the steps line.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "assistant/MagicState.h"
#include "assistant/show/AgentPresence.h"
#include "assistant/show/MagicAnchors.h"
#include "assistant/show/MagicShow.h"
#include "editor/EditorTestSupport.h"
#include "editor/SourcePreviewState.h"
#include "model/ProjectQueries.h"
#include "platform/files/ProjectFile.h"
#include "ThinkingFixture.h"
#include "support/ManualClock.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane::testsupport {
namespace {

// A 1480 × 940 editor window holding the timeline canvas in its lower part, over a project of three
// clips on V1; Ctrl+Z in the window is the editor's Undo.
struct ShowFixture : EditorTest {
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<QWidget> window;
    // The window owns the canvas as its child widget, so this plain pointer dangles once the
    // window is reset.
    TimelineCanvas* canvas = nullptr;
    ManualClock clock;
    // A copy of what the editor holds before a show. Tests compare against it after a revert or an
    // undo, and it supplies clip ids even once a clip has left the editor.
    Project project;

    void SetUp() override {
        EditorTest::SetUp();
        useTheme(AppTheme::dark);
        // MagicState is shared by all tests in the process, so a stage set by an earlier one is
        // cleared before the next begins.
        MagicState::shared().setStage(std::nullopt);
    }
    // The order matters: a running show is ended while the window and editor it was built on still
    // exist, then the window goes, because its canvas refers to the editor, and the editor goes
    // last.
    void TearDown() override {
        if (MagicShow::current()) MagicShow::current()->revert();
        window.reset();
        editor.reset();
    }
    // Each call builds a new editor, window and canvas. The arguments stand for the command line;
    // the tests that read the MAGIC lines pass --magic here.
    void open(std::vector<std::string> arguments = {"lumivane"}) {
        editor = makeEditor(std::move(arguments));
        // The clips start at 0, 3 and 6 and last 3 seconds each, so the project is 9 seconds long.
        // Several tests rely on that 9 in their zoom and trim figures.
        for (int i = 0; i < 3; ++i) project.clips.push_back(clipOn(project.videoTracks[0].id, 3.0 * i, 3));
        editor->load(project, std::nullopt, false);
        // The project is read back after loading, so later equality checks compare with what the
        // editor really holds and not with what was handed in.
        project = editor->project();
        window = std::make_unique<QWidget>();
        window->resize(1480, 940);
        canvas = new TimelineCanvas(*editor, window.get());
        canvas->setGeometry(200, 600, 1000, 300);
        auto* undo = new QAction(window.get());
        // The shortcut works through the window because the action is added to it below. It gives
        // the tests a real key path to undo, which the show's input filter has to block.
        undo->setShortcut(QKeySequence::Undo);
        // Passing the editor as the context object ties the connection to its lifetime, so the
        // lambda is not called after the editor is destroyed.
        QObject::connect(undo, &QAction::triggered, editor.get(), [this] { editor->undo(); });
        window->addAction(undo);
        window->show();
        // The wait lets the window really appear, since a hidden window makes play refuse. The
        // ASSERT needs a void function, and on failure it leaves open() itself, not the test that
        // called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    Uuid clipID(std::size_t i) const { return project.clips[i].id; }
    // The tasks go round the three clips, so n = 5 edits clips 0, 1, 2, 0, 1. Each one takes the
    // gain from 0 to -4, waits for no other task and has no delay.
    MagicPlan gainPlan(int n = 3) const {
        MagicPlan plan{project, {}};
        for (int i = 0; i < n; ++i) plan.tasks.push_back({MagicEdit::gain(clipID(static_cast<std::size_t>(i % 3)), 0, -4), {}, 0});
        return plan;
    }
    // A show made and started by hand, on the manual clock.
    MagicShow* startShow(const MagicPlan& plan, std::optional<MagicShow::Performer> performer = std::nullopt) {
        // The show is made with new and not deleted here. Ending it schedules its deletion, so a
        // test may still read the pointer after revert or finish until deferred deletions are
        // processed.
        auto* show = new MagicShow(*editor, plan, window.get(), canvas, std::nullopt, std::move(performer), clock.clock());
        // The show is registered as current before it starts, which is also what lets TearDown
        // find and end it if a test leaves early.
        MagicShow::setCurrent(show);
        show->start();
        return show;
    }
};

// The plan's base is made to differ from the loaded project, so the checks can tell the two apart:
// the editor must show the base while the live snapshot keeps the project from before the show.
TEST_F(ShowFixture, StartOpensALiveEditOnTheBaseAndLocksTheWindow) {
    open();
    // Something is selected beforehand, otherwise the check for an empty selection would pass
    // without the show having cleared anything.
    editor->select({clipID(0)});
    MagicPlan plan = gainPlan();
    plan.base.clips.edit(2).gainDB = -1;  // the plan starts from a slightly different project
    MagicShow* show = startShow(plan);
    EXPECT_EQ(MagicState::shared().stage(), QStringLiteral("Editing"));
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_TRUE(editor->selection().empty());
    EXPECT_TRUE(editor->rebuildSuspended);
    EXPECT_EQ(editor->project(), plan.base);
    EXPECT_EQ(editor->liveSnapshot(), project);
    // Swapping in the plan's base must not be undoable by itself; the step comes when the show
    // lands.
    EXPECT_TRUE(editor->history().undoStack().empty());
    EXPECT_TRUE(show->filtering());
    EXPECT_EQ(show->showSlots.size(), 3u);
    EXPECT_GE(show->showEnd, show->workEnd);
    // The first frame is drawn at once, not on the driver's first tick.
    EXPECT_EQ(show->frames, 1);

    // The lock holds: Ctrl+Z's action never runs, a click on the canvas is swallowed.
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->project(), plan.base);
    // An undo that got through would end the show and its live edit, so a snapshot that is still
    // there shows that the key was stopped.
    EXPECT_TRUE(editor->liveSnapshot());
    show->revert();
}

// Every piece of state that a revert must clear is first set by hand: marks on the canvas, the
// busy flag, the status text and a source preview frame.
TEST_F(ShowFixture, RevertPutsTheProjectBackWithoutAStepAndSaysSoOnce) {
    open({"lumivane", "--magic"});
    MagicPlan plan = gainPlan();
    // With this fourth task the plan would also change the clip count, yet the revert must still
    // bring back three clips.
    plan.tasks.push_back({MagicEdit::remove({clipID(1)}, true), {}, 0});
    plan.base.clips.erase(2);  // the show starts from two clips
    // QPointer turns null when the object is deleted, which lets the end of the test see the
    // deletion happen.
    QPointer<MagicShow> show = startShow(plan);
    canvas->setMagicMarks(MagicMarks{{clipID(0)}, {}, {}, {}, {}, {}, {}, {}});
    MagicState::shared().setBusy(true);
    MagicState::shared().setStatus(QStringLiteral("Editing 1 of 4"));
    SourcePreviewState::Current frame;
    editor->sourcePreview().setCurrent(frame);

    // Capturing begins after the start, so the text holds just what the two reverts print.
    CapturedErrors errors;
    show->revert();
    show->revert();
    // The exact match proves two things: the second revert prints nothing, and the count of 3
    // comes from the project before the show, since the plan's base had two clips.
    EXPECT_EQ(errors.text(), "MAGIC STOPPED clips back to 3, can undo false\n");
    EXPECT_EQ(editor->project(), project);
    EXPECT_FALSE(editor->canUndo());
    EXPECT_EQ(canvas->magicMarks(), MagicMarks{});
    EXPECT_FALSE(editor->sourcePreview().current());
    EXPECT_FALSE(editor->rebuildSuspended);
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_FALSE(MagicState::shared().status());
    EXPECT_FALSE(MagicState::shared().stage());
    EXPECT_TRUE(show->done());
    EXPECT_FALSE(show->filtering());
    EXPECT_FALSE(MagicShow::current());
    // The window takes input again.
    editor->commit([](Project& p) { p.clips.edit(0).gainDB = -9; });
    // The commit above made a fresh undo step. The key takes it back only if the show's filter no
    // longer swallows input, so the equality below covers the whole path from key to undo.
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->project(), project);
    // The show object goes with the deferred deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deferred deletion had to be processed explicitly, which is why the pointer was still
    // usable for the checks after revert.
    EXPECT_TRUE(show.isNull());
}

// A performer's show is driven by the manual clock alone here, so its speed and the jump can be
// checked to a billionth of a second.
TEST_F(ShowFixture, APerformersClockRunsFourTimesFasterAndAPressJumpsToTheEndOfTheWork) {
    open();
    MagicShow* show = startShow(gainPlan(5), MagicShow::Performer{"Claude", Qt::cyan, QPointF(30, 40), nullptr});
    EXPECT_EQ(show->spawn, QPointF(30, 40));
    // A show without a performer sets the stage to "Editing" at its start; one with a performer
    // leaves the assistant's stage unset.
    EXPECT_TRUE(MagicState::shared().stage() == std::nullopt);
    clock.advance(0.1);
    // A tenth of a second on the clock counts as 0.1 × 4 = 0.4 seconds of show time.
    EXPECT_NEAR(show->showTime(), 0.4, 1e-9);
    // The press must come before the work ends, or there would be nothing to jump over.
    ASSERT_GT(show->workEnd, 0.4);

    QTest::keyClick(canvas, Qt::Key_A);
    EXPECT_NEAR(show->showTime(), show->workEnd, 1e-9);
    // The jump also pulls in what follows the work. With work ending at 2.0, the cursor starts for
    // home at 2.02, is gone at 2.44, and the show ends at 2.52.
    EXPECT_NEAR(show->showEnd, show->workEnd + 0.52, 1e-9);
    EXPECT_NEAR(show->agents[0].home, show->workEnd + 0.02, 1e-9);
    EXPECT_NEAR(show->agents[0].gone, show->workEnd + 0.44, 1e-9);

    // After the work a press is swallowed and changes nothing.
    const double skip = show->skip, end = show->showEnd;
    clock.advance(1);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_DOUBLE_EQ(show->skip, skip);
    EXPECT_DOUBLE_EQ(show->showEnd, end);
    // A stop leaves a performer's show alone.
    const int generation = MagicShow::runGeneration();
    MagicShow::stop();
    // The generation goes up by one even though the performer's show plays on, so the counter
    // records the request to stop and not whether a show ended.
    EXPECT_EQ(MagicShow::runGeneration(), generation + 1);
    EXPECT_FALSE(show->done());
    show->revert();
}

// The line edit has no parent and is a window of its own, so the test shows that the filter
// reaches beyond the editor's window.
TEST_F(ShowFixture, APerformersShowSwallowsPressesAndKeysMeantForAnyWindow) {
    open();
    QLineEdit other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    MagicShow* show = startShow(gainPlan(5), MagicShow::Performer{"Claude", Qt::cyan, QPointF(30, 40), nullptr});
    clock.advance(0.1);
    QTest::keyClick(&other, Qt::Key_A);
    EXPECT_TRUE(other.text().isEmpty());
    // The swallowed key still counts as a press for the show: it jumps to the end of the work just
    // as a key in the editor's window does.
    EXPECT_NEAR(show->showTime(), show->workEnd, 1e-9);
    show->revert();
    // Once it is over the other window takes its keys again.
    QTest::keyClick(&other, Qt::Key_A);
    EXPECT_EQ(other.text(), "a");
}

// The show clock has two stretches. Up to quickEnd it runs level with the real one; after that,
// pace real seconds make one show second. The check at the joint makes sure that no time is
// skipped or repeated there.
TEST_F(ShowFixture, TheClockSlowsAfterTheOpeningWithoutJumping) {
    open();
    MagicShow* show = startShow(gainPlan(20));
    // Twenty tasks are enough to raise the pace above 1. With a pace of 1 both stretches would run
    // alike and the test would prove nothing.
    ASSERT_GT(show->pace, 1);
    clock.advance(show->quickEnd);
    EXPECT_NEAR(show->showTime(), show->quickEnd, 1e-9);
    clock.advance(show->pace);
    // With a pace of 1.5, for instance, the 1.5 seconds just added to the clock would move the
    // show on by exactly 1.
    EXPECT_NEAR(show->showTime(), show->quickEnd + 1, 1e-9);
    show->revert();
}

// play answers whether it took the plan on. The test goes through the preference switched off, an
// empty plan, a show already running, a hidden window and an editor without a canvas.
TEST_F(ShowFixture, PlayingFollowsThePreferenceAndRefusesWhatItCannotShow) {
    open();
    const MagicPlan plan = gainPlan();
    // Off: one undo step, fitted, the completion before the answer.
    prefs->set("magicShowWork", false);
    bool finished = false;
    // A zoom unrelated to the project's length is set first, so the fitted value checked below
    // must come from play.
    editor->setViewport(500.0);
    EXPECT_TRUE(MagicShow::play(*editor, plan, [&] { finished = true; }));
    EXPECT_TRUE(finished);
    EXPECT_EQ(editor->history().undoStack().size(), 1u);
    EXPECT_DOUBLE_EQ(editor->project().clips[0].gainDB, -4);
    // The fit leaves 80 points free and spreads the 9 seconds over the rest: a view 980 points
    // wide would give 900 / 9 = 100 points a second.
    EXPECT_NEAR(editor->view().pps(), (editor->view().viewWidth() - 80) / 9, 1e-6);
    EXPECT_FALSE(MagicShow::current());

    // No tasks: false under both settings, the completion never runs.
    finished = false;
    EXPECT_FALSE(MagicShow::play(*editor, MagicPlan{project, {}}, [&] { finished = true; }));
    prefs->set("magicShowWork", std::string("no"));  // a string counts as absent: on
    EXPECT_FALSE(MagicShow::play(*editor, MagicPlan{project, {}}, [&] { finished = true; }));
    EXPECT_FALSE(finished);

    // On: a show starts; while it runs nothing else plays or lands, whatever the preference.
    EXPECT_TRUE(MagicShow::play(*editor, plan, [&] { finished = true; }));
    ASSERT_TRUE(MagicShow::current());
    EXPECT_FALSE(finished);
    // The refused calls must not touch the running show's picture of the project, so its state is
    // kept for comparison. The second refusal matters most: with the preference off, play would
    // otherwise land the plan at once.
    const Project during = editor->project();
    EXPECT_FALSE(MagicShow::play(*editor, plan));
    prefs->set("magicShowWork", false);
    EXPECT_FALSE(MagicShow::play(*editor, plan));
    EXPECT_EQ(editor->project(), during);
    MagicShow::stop();
    EXPECT_FALSE(MagicShow::current());
    // Stopping a show without a performer ends it but does not run the completion, because the
    // plan never landed.
    EXPECT_FALSE(finished);

    // A hidden window, or another editor's canvas, shows nothing.
    prefs->set("magicShowWork", true);
    window->hide();
    EXPECT_FALSE(MagicShow::play(*editor, plan));
    window->show();
    // This editor has a project but no canvas draws it, so canvasFor finds none and play refuses,
    // although another editor's window is on screen.
    auto other = makeEditor();
    other->load(project, std::nullopt, false);
    EXPECT_EQ(MagicShow::canvasFor(*other), nullptr);
    EXPECT_FALSE(MagicShow::play(*other, plan));
    EXPECT_EQ(MagicShow::canvasFor(*editor), canvas);
}

// The plan is deliberately tiny, one row and 1.5 seconds, so both limits have to act: the shortest
// time shown and the greatest row height.
TEST_F(ShowFixture, FramingShowsAtLeastFourSecondsInRowsOfAtMost62) {
    open();
    MagicPlan plan{Project{}, {}};
    plan.base.videoTracks.erase(1);
    // The higher index goes first, since erasing moves later tracks down.
    plan.base.audioTracks.erase(1);
    plan.base.audioTracks.erase(0);  // one row
    plan.tasks.push_back({MagicEdit::place({clipOn(plan.base.videoTracks[0].id, 0, 1.5)}, std::nullopt), {}, 0});
    const double pps = MagicShow::framePlanOnTimeline(*editor, plan);
    // The returned zoom is the one the view was given, so a caller can keep it without asking the
    // view.
    EXPECT_DOUBLE_EQ(pps, editor->view().pps());
    // The clip would fill the view at 1.5 seconds, but the floor of 4 applies. In a view 1060
    // points wide that is (1060 - 60) / 4 = 250 points a second.
    EXPECT_NEAR(pps, (editor->view().viewWidth() - 60) / 4, 1e-6);
    EXPECT_LE(editor->view().rowHeight(), 62);
    EXPECT_DOUBLE_EQ(editor->view().scrollX(), 0);
}

// The show looks up named widgets and item rectangles through MagicAnchors and turns them into
// window coordinates. Three tiles cover the cases: inside the visible list, past its lower edge
// and past its upper edge.
TEST_F(ShowFixture, LibraryTilesScrolledOutOfTheListPointAtItsEdge) {
    open();
    // A library panel at the left whose list shows y 100 … 400 of the window; its tiles are drawn by the
    // list's content, which is taller than the list.
    auto* library = new QWidget(window.get());
    library->setGeometry(0, 0, 250, 500);
    auto* list = new QWidget(library);
    // The list covers window y 100 to 400, and both edge cases below are measured from these two
    // values.
    list->setGeometry(0, 100, 250, 300);
    auto* content = new QWidget(list);
    content->setGeometry(0, 0, 250, 900);
    library->show();
    MagicAnchors::put("library", library);
    MagicAnchors::put("libraryList", list);
    const Uuid shown = Uuid::random(), below = Uuid::random(), above = Uuid::random();
    // Items are looked up by the id's text in capitals, so the keys here must be built the same
    // way.
    const auto key = [](const Uuid& id) { return QString::fromStdString(id.string()).toUpper(); };
    // The rectangles are in the content's own coordinates. The ids and the key helper are captured
    // by value, so the function handed over does not lean on this test's locals.
    MagicAnchors::putItems(content, [=](const QString& k) -> std::optional<QRect> {
        if (k == key(shown)) return QRect(20, 40, 60, 40);
        if (k == key(below)) return QRect(20, 600, 60, 40);
        if (k == key(above)) return QRect(20, -200, 60, 40);
        return std::nullopt;
    });
    // This show is neither started nor made current, so no ending schedules its deletion and
    // TearDown does not see it. The test deletes it itself.
    auto* show = new MagicShow(*editor, gainPlan(), window.get(), canvas, std::nullopt, std::nullopt, clock.clock());
    // The tile's y of 40 inside the content plus the list's offset of 100 gives 140 in the window.
    EXPECT_EQ(show->libraryTileRect(shown), QRectF(20, 140, 60, 40));
    // The tile's y of 600 lies beyond the list's 300 points. A 64 × 36 rectangle stands in for it,
    // centred on the list at x 125, with its top 30 points above the lower edge at 400.
    EXPECT_EQ(show->libraryTileRect(below), QRectF(125 - 32, 400 - 30, 64, 36));
    EXPECT_EQ(show->libraryTileRect(above), QRectF(125 - 32, 100 + 20, 64, 36));
    // A place without an asset starts 90 points left of the library's right edge.
    EXPECT_EQ(show->libraryTileRect(std::nullopt), QRectF(250 - 90, 10, 26, 26));
    // A clip that is gone everywhere points at the canvas's centre.
    const QPointF centre = canvas->visibleRectInWindow().center();
    // Both points of the pair fall back to the same centre, so a cursor sent there has somewhere
    // to go even with no clip to aim at.
    EXPECT_EQ(show->targetPoints(MagicEdit::remove({Uuid::random()}, false)), std::pair(centre, centre));
    delete show;
}

// The constructor splits an edit of several existing clips into one task per clip and prints both
// forms, so no start is needed.
TEST_F(ShowFixture, TheStepsLineNamesTheGivenAndTheSplitTasks) {
    open({"lumivane", "--magic"});
    MagicPlan plan{project, {}};
    // The two clips are not in the project; the first task brings them in. The removal therefore
    // has to wait for task 0.
    Clip a = clipOn(project.videoTracks[1].id, 0, 1), b = clipOn(project.videoTracks[1].id, 2, 1);
    plan.tasks.push_back({MagicEdit::place({a, b}, std::nullopt), {}, 0});
    plan.tasks.push_back({MagicEdit::remove({a.id, b.id}, true), {0}, 0});
    // The capture has to be in place before the show is constructed, because the constructor
    // writes the line.
    CapturedErrors errors;
    MagicShow show(*editor, plan, window.get(), canvas, std::nullopt, std::nullopt, clock.clock());
    // Left of the arrow stands the plan as given, right of it the plan as played. The placing
    // stays whole, the removal of two becomes two of one, and each half keeps the dependency on
    // task 0, written <[0].
    EXPECT_EQ(errors.text(), "MAGIC STEPS place\u00D72, remove\u00D72 ripple -> place\u00D72<[], remove\u00D71 ripple<[0], "
                             "remove\u00D71 ripple<[0]\n");
    EXPECT_EQ(show.plan().tasks.size(), 3u);
    // The second half of a split edit begins 0.07 seconds after the first, so the two removals
    // follow each other closely without coinciding.
    EXPECT_DOUBLE_EQ(show.plan().tasks[2].delay, 0.07);
}


// --- The per-frame step and the normal end ----------------------------------------------------------

// Runs one frame at show time t: the clock stays at the start and the show's skip carries the time.
void stepAt(MagicShow& show, double t) {
    // Show time moves one for one with skip, so shifting skip by t minus the present time lands
    // exactly on t. At show time 0.3 with a skip of 0.3, asking for 1.0 gives a skip of 1.0. Going
    // backwards works too, and several tests do.
    show.skip = t - show.showTime() + show.skip;
    show.step();
}

// Slots need not be in task order, so the match is made by card label. The first equal label wins,
// so the tasks in a plan need distinct labels. The reference stays valid as long as the show's
// slots do.
const MagicShow::Slot& slotOf(const MagicShow& show, std::size_t task) {
    for (const MagicShow::Slot& slot : show.showSlots)
        if (slot.edit.cardLabel() == show.plan().tasks[task].edit.cardLabel()) return slot;
    // Throwing fails the test with a message, where a return without a slot would leave a dangling
    // reference.
    throw std::runtime_error("no slot for the task");
}

TEST_F(ShowFixture, EachFrameAppliesTheStartedEditsAtTheirProgress) {
    open();
    MagicPlan plan{project, {}};
    plan.tasks.push_back({MagicEdit::gain(clipID(0), 0, -6), {}, 0});
    plan.tasks.push_back({MagicEdit::trimTail({clipID(2)}, 9, 8), {}, 0});
    MagicShow* show = startShow(plan);
    ASSERT_EQ(show->showSlots.size(), 2u);
    const MagicShow::Slot& gain = slotOf(*show, 0);
    const MagicShow::Slot& trim = slotOf(*show, 1);
    // The halfway point below needs a slot of some length.
    ASSERT_LT(gain.start, gain.end);
    const auto gainAt = [&](double t) {
        stepAt(*show, t);
        return editor->project().clips[0].gainDB;
    };
    struct Case {
        double t;
        double gain;
    };
    // Halfway through the slot the eased progress is also one half, so a gain going from 0 to -6
    // stands at -3.
    const double mid = (gain.start + gain.end) / 2;
    for (const Case c : {Case{gain.start - 0.01, 0.0}, Case{mid, -3.0}, Case{gain.end + 0.01, -6.0}, Case{show->showEnd - 0.001, -6.0}})
        EXPECT_NEAR(gainAt(c.t), c.gain, 1e-6) << "at " << c.t;
    // Stepping never makes an undo step; the snapshot from before the show stays.
    EXPECT_TRUE(editor->history().undoStack().empty());
    EXPECT_EQ(editor->liveSnapshot(), project);
    // The loop above left the show near its end, with the trim already done, so this frame goes
    // back in time. A duration of 3 again shows that a frame's project follows from its time and
    // not from the frames before it.
    stepAt(*show, trim.start - 0.01);
    EXPECT_DOUBLE_EQ(editor->project().clips[2].duration, 3);
    stepAt(*show, trim.end + 0.01);
    // The tail moves from 9 to 8 on a clip that starts at 6, which leaves 2 seconds.
    EXPECT_DOUBLE_EQ(editor->project().clips[2].duration, 2);
    show->revert();
}

// Most checks ask timelineMarks directly for a moment, without stepping the show. The last one
// steps it, to confirm that the canvas receives the same marks.
TEST_F(ShowFixture, TimelineMarksFollowTheEditsAndLingerBriefly) {
    open();
    MagicPlan plan{project, {}};
    plan.tasks.push_back({MagicEdit::trimTail({clipID(2)}, 9, 8), {}, 0});
    plan.tasks.push_back({MagicEdit::move({clipID(1)}, 3, 4), {}, 0});
    plan.tasks.push_back({MagicEdit::blade({clipID(0)}, 1.5, {{clipID(0), Uuid::random()}}, std::nullopt), {}, 0});
    MagicShow* show = startShow(plan);
    const MagicShow::Slot& trim = slotOf(*show, 0);
    const MagicShow::Slot& move = slotOf(*show, 1);
    const MagicShow::Slot& blade = slotOf(*show, 2);
    // p is the share of the slot that has passed: 0 is its start and 1 its end.
    const auto at = [&](const MagicShow::Slot& slot, double p) { return slot.start + p * (slot.end - slot.start); };
    const Uuid a = clipID(0), b = clipID(1), c = clipID(2);

    MagicMarks marks = show->timelineMarks(at(trim, 0.5));
    EXPECT_TRUE(marks.selected.contains(c) && marks.right.contains(c));
    // The snap line belongs to the later part of a trim: absent at half, present at three
    // quarters, at second 8 where the tail comes to rest.
    EXPECT_TRUE(std::none_of(marks.snaps.begin(), marks.snaps.end(), [&](const auto& l) { return l.clip == c; }));
    marks = show->timelineMarks(at(trim, 0.75));
    EXPECT_TRUE(std::find(marks.snaps.begin(), marks.snaps.end(), MagicMarks::Line{8, c}) != marks.snaps.end());
    marks = show->timelineMarks(trim.end + 0.1);  // lingers, no longer running
    EXPECT_TRUE(marks.selected.contains(c));
    EXPECT_FALSE(marks.right.contains(c));
    // A finished clip stays selected for a moment: still marked 0.10 seconds after the end, no
    // longer at 0.13.
    EXPECT_FALSE(show->timelineMarks(trim.end + 0.13).selected.contains(c));
    EXPECT_FALSE(show->timelineMarks(trim.start - 0.01).selected.contains(c));

    marks = show->timelineMarks(at(move, 0.55));
    EXPECT_TRUE(marks.selected.contains(b));
    // A move draws its snap line between 0.55 and 0.65 of the slot, at second 4, where the clip's
    // start arrives.
    EXPECT_TRUE(std::none_of(marks.snaps.begin(), marks.snaps.end(), [&](const auto& l) { return l.clip == b; }));
    marks = show->timelineMarks(at(move, 0.65));
    EXPECT_TRUE(std::find(marks.snaps.begin(), marks.snaps.end(), MagicMarks::Line{4, b}) != marks.snaps.end());

    marks = show->timelineMarks(at(blade, 0.5));
    // A blade marks the place of the cut, not the clip, so the cut line stands at 1.5 while the
    // clip stays unselected.
    EXPECT_TRUE(std::find(marks.cuts.begin(), marks.cuts.end(), MagicMarks::Line{1.5, a}) != marks.cuts.end());
    EXPECT_FALSE(marks.selected.contains(a));
    // The step hands the canvas the marks of its moment.
    stepAt(*show, at(trim, 0.5));
    EXPECT_EQ(canvas->magicMarks(), show->timelineMarks(at(trim, 0.5)));
    show->revert();
}

TEST_F(ShowFixture, ALookLandsATenthOfASecondBeforeItsCardFlies) {
    open();
    MagicPlan plan{project, {}};
    plan.tasks.push_back({MagicEdit::look(clipID(1), "Film Look.cube"), {}, 0});
    MagicShow* show = startShow(plan);
    ASSERT_EQ(show->cards.count(clipID(1)), 1u);
    // The two frames sit 0.01 seconds either side of vanish - 0.1, so they pin down the moment the
    // look reaches the project.
    const double vanish = show->cards.at(clipID(1)).vanish;
    stepAt(*show, vanish - 0.11);
    EXPECT_EQ(editor->project().clips[1].grade, project.clips[1].grade);
    stepAt(*show, vanish - 0.09);
    EXPECT_NE(editor->project().clips[1].grade, project.clips[1].grade);
    show->revert();
}

TEST_F(ShowFixture, FlashesStartAtOneSecondAndSkipAMissingAsset) {
    open();
    MagicShow* show = startShow(gainPlan());
    // The frames at 1.01 and 1.02 must still fall within the work.
    ASSERT_GT(show->workEnd, 1.1);
    stepAt(*show, 0.95);
    // -1 means that no clip has been tried yet.
    EXPECT_EQ(show->flashIndex, -1);
    // The clips have no media: each frame tries the next clip and leaves the last flash's time alone.
    stepAt(*show, 1.01);
    EXPECT_EQ(show->flashIndex, 0);
    stepAt(*show, 1.02);
    EXPECT_EQ(show->flashIndex, 1);
    // A skipped flash does not record its own time. That is why the frame just 0.01 seconds later
    // may already try the next clip.
    EXPECT_DOUBLE_EQ(show->lastFlash, 0.7);
    EXPECT_FALSE(editor->sourcePreview().current());
    show->revert();
}

// The two moments chosen are those at which a show without a performer would try its first flash
// and be in the middle of its closing zoom.
TEST_F(ShowFixture, APerformerShowNeitherZoomsNorFlashes) {
    open();
    MagicShow* show = startShow(gainPlan(), MagicShow::Performer{"Claude", Qt::cyan, QPointF(30, 40), nullptr});
    const double pps = editor->view().pps();
    stepAt(*show, 1.01);
    EXPECT_EQ(show->flashIndex, -1);
    stepAt(*show, (show->workEnd + show->showEnd) / 2);
    EXPECT_DOUBLE_EQ(editor->view().pps(), pps);
    show->revert();
}

TEST_F(ShowFixture, TheZoomEasesTowardsTheFinalLengthAfterTheWork) {
    open();
    MagicShow* show = startShow(gainPlan());
    const double start = show->startPPS;
    // The target is worked out from the project as it will be after the plan, because that is the
    // length the view has to fit in the end.
    const double target = (editor->view().viewWidth() - 80) / duration(show->finalProject);
    // If the start and the target were nearly equal, the halfway check would pass without any
    // zooming.
    ASSERT_GT(std::abs(target - start), 1);
    stepAt(*show, show->workEnd);
    EXPECT_DOUBLE_EQ(editor->view().pps(), start);
    // The zoom ends 0.05 seconds before the show does and takes at least 0.1. With 0.85 seconds
    // between the two ends it lasts 0.8, and half of it is reached after 0.4.
    const double span = std::max(0.1, show->showEnd - show->workEnd - 0.05);
    stepAt(*show, show->workEnd + span / 2);
    EXPECT_NEAR(editor->view().pps(), start + (target - start) / 2, 1e-6);
    EXPECT_DOUBLE_EQ(editor->view().scrollX(), 0);
    show->revert();
}

// The test steps from the start through one middle frame to the end, then checks the project, the
// handed-back state, the printed summary and the undo history.
TEST_F(ShowFixture, TheEndLandsThePlanAsOneUndoStepAndHandsBack) {
    open({"lumivane", "--magic"});
    MagicPlan plan = gainPlan();
    plan.tasks.push_back({MagicEdit::remove({clipID(1)}, true), {}, 0});
    QPointer<MagicShow> show = startShow(plan);
    bool finished = false;
    show->onFinish = [&] { finished = true; };
    MagicState::shared().setBusy(true);
    Project expected = plan.base;
    // The expected result comes from applying every edit in order at full progress to the plan's
    // base, independently of the show's own frames.
    for (const MagicTask& task : plan.tasks) task.edit.apply(expected, 1);

    stepAt(*show, 0.5);
    CapturedErrors errors;
    stepAt(*show, show->showEnd);
    const std::string text = errors.text();
    EXPECT_TRUE(show->done());
    EXPECT_FALSE(MagicShow::current());
    EXPECT_EQ(editor->project(), expected);
    EXPECT_EQ(editor->history().undoStack().size(), 1u);
    EXPECT_FALSE(editor->liveSnapshot());
    EXPECT_FALSE(editor->rebuildSuspended);
    EXPECT_EQ(canvas->magicMarks(), MagicMarks{});
    EXPECT_DOUBLE_EQ(editor->playhead, 0);
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_FALSE(MagicState::shared().stage());
    EXPECT_FALSE(show->filtering());
    EXPECT_FALSE(show->overlay());
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        useTheme(theme);
        saveScreen(window->grab().toImage(), theme == AppTheme::dark ? "show-end-dark" : "show-end-light");
    }
    char line[160];
    // The summary is predictable because the manual clock stands still: the frames are the one
    // drawn by start, the one at 0.5 and the last, and the longest takes 0 ms.
    std::snprintf(line, sizeof line, "MAGIC agents %d edits %d work %.2fs frames 3 longest 0ms\n",  // start, 0.5, end
                  static_cast<int>(show->agents.size()), static_cast<int>(show->showSlots.size()), show->workEnd);
    EXPECT_EQ(text, line);
    // Finishing again, or reverting after the end, changes nothing.
    show->finish();
    show->revert();
    EXPECT_EQ(editor->project(), expected);
    EXPECT_FALSE(finished);  // told a moment later, not during the frame
    // The completion arrives through the event loop, so the test has to let events run until it
    // has been told.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 20000));

    editor->undo();
    // Undo leads back to the project from before the show and not to one of its in-between frames,
    // and with nothing left below it the whole show was one step.
    EXPECT_EQ(editor->project(), project);
    EXPECT_FALSE(editor->canUndo());
    editor->redo();
    EXPECT_EQ(editor->project(), expected);
}

// A gesture still pending as the show starts (a control that ends itself after a pause) stays its own
// undo step, before the show's: the show's undo leaves the gesture in place.
TEST_F(ShowFixture, AGesturePendingWhenTheShowStartsStaysItsOwnUndoStep) {
    open();
    editor->liveEdit(true, [](Project& p) { p.clips.edit(0).gainDB = -7; });
    // The armed timer is the precondition: the gesture has not yet ended itself when the show
    // begins.
    ASSERT_TRUE(editor->liveTimerArmed());
    const Project gestured = editor->project();
    // The gesture's gain is part of the plan's base, because the show puts that base into the
    // editor and would otherwise drop it.
    MagicPlan plan{gestured, {}};
    plan.tasks.push_back({MagicEdit::gain(clipID(1), 0, -4), {}, 0});
    MagicShow* show = startShow(plan);
    stepAt(*show, show->showEnd);
    ASSERT_TRUE(show->done());
    EXPECT_EQ(lumivane::clip(editor->project(), clipID(1))->gainDB, -4);
    EXPECT_FALSE(editor->liveTimerArmed());

    // The first step is the gesture, closed before the show, and the second is the show. The undos
    // below take them back in the opposite order.
    ASSERT_EQ(editor->history().undoStack().size(), 2u);
    editor->undo();
    EXPECT_EQ(editor->project(), gestured) << "the show goes, the gesture stays";
    editor->undo();
    EXPECT_EQ(editor->project(), project);
}

// A gain from 0 to 0 goes through every frame and still ends equal to the base, so the end must
// compare the projects before making an undo step.
TEST_F(ShowFixture, APlanThatChangesNothingLeavesNoStep) {
    open();
    MagicPlan plan{project, {}};
    plan.tasks.push_back({MagicEdit::gain(clipID(0), 0, 0), {}, 0});
    MagicShow* show = startShow(plan);
    stepAt(*show, show->showEnd / 2);
    // The frame falls a whole second after the end, as after a long stall, and must still finish
    // the show.
    stepAt(*show, show->showEnd + 1);
    EXPECT_TRUE(show->done());
    EXPECT_EQ(editor->project(), project);
    EXPECT_FALSE(editor->canUndo());
}

TEST_F(ShowFixture, MagicUndoPrintsTheBuiltAndTheRestoredCounts) {
    open({"lumivane", "--magic", "--magic-undo"});
    MagicPlan plan{project, {}};
    plan.tasks.push_back({MagicEdit::remove({clipID(1)}, false), {}, 0});
    MagicShow* show = startShow(plan);
    CapturedErrors errors;
    stepAt(*show, show->showEnd);
    const std::string text = errors.text();
    EXPECT_NE(text.find("MAGIC agents "), std::string::npos);
    // The counts are 3 - 1 = 2 after the plan and 3 after the undo that this option makes by
    // itself. A search is used because the summary with its varying figures comes in the same
    // text.
    EXPECT_NE(text.find("MAGIC UNDO built 2 clips, after undo 3\n"), std::string::npos) << text;
    EXPECT_EQ(editor->project(), project);
}

// A menu command, a tool call or an undo while a show plays: the show lands first, as its own step,
// and what came from outside applies to the finished edit. So too at the show's very start, while its
// cursors are still on their way and the project has not changed yet: nothing of it is lost to the
// show's next frame, and an undo takes back the show (redo brings it back).
TEST_F(ShowFixture, AnEditOrAnUndoFromOutsideLandsTheShowFirstAndBothStay) {
    open();
    // The marker list is optional, so an absent one counts as 0.
    const auto markers = [&] { return editor->project().markers ? editor->project().markers->size() : 0u; };
    const auto gainsAre = [&](double db) {
        return std::all_of(editor->project().clips.begin(), editor->project().clips.end(),
                           [db](const Clip& clip) { return clip.gainDB == db; });
    };
    for (const bool undo : {false, true}) {
        for (const double share : {0.0, 0.5}) {
            SCOPED_TRACE(std::string(undo ? "undo" : "marker") + " at " + std::to_string(share) + " of the work");
            // Each of the four rounds starts from a freshly loaded document, so the undo steps of
            // the round before do not carry over.
            editor->load(project, std::nullopt, false);
            editor->seek(0);
            editor->addMarker();  // a step of its own before the show
            const Project marked = editor->project();
            MagicPlan plan = gainPlan();
            // The show swaps in the plan's base, so the base must already hold the marker.
            plan.base = marked;
            MagicShow* show = startShow(plan);
            stepAt(*show, show->workEnd * share);
            if (share == 0) {
                ASSERT_EQ(editor->project(), marked) << "the cursors are still on their way";
            }
            if (undo) {
                // One undo does two things here: it lands the show as a step and then takes that
                // step back. The redo below finds the complete edit, even when the show had not
                // yet changed anything.
                EXPECT_TRUE(editor->undo());
                EXPECT_TRUE(show->done());
                EXPECT_FALSE(MagicShow::current());
                EXPECT_EQ(editor->project(), marked) << "the undo took back the show";
                EXPECT_TRUE(editor->redo());
                EXPECT_TRUE(gainsAre(-4));
                EXPECT_EQ(markers(), 1u);
                continue;
            }
            editor->seek(1);
            editor->addMarker();  // a menu command or a tool call mid-show
            // Adding the marker was enough to end the show; no frame was run in between.
            EXPECT_TRUE(show->done());
            EXPECT_FALSE(MagicShow::current());
            EXPECT_EQ(markers(), 2u);
            EXPECT_TRUE(gainsAre(-4));
            // Two steps: the show's edit, then the marker.
            editor->undo();
            // The marker is the later step and so the first to go, while the show's gains stay
            // until the second undo.
            EXPECT_EQ(markers(), 1u);
            EXPECT_TRUE(gainsAre(-4));
            editor->undo();
            EXPECT_EQ(editor->project(), marked);
        }
    }
}

TEST_F(ShowFixture, MediaThatArriveDuringAShowStayWhetherItEndsOrIsStopped) {
    for (const bool stopped : {false, true}) {
        open();
        MagicShow* show = startShow(gainPlan());
        stepAt(*show, show->workEnd / 2);
        const MediaAsset arrived = assetAt("/media/arrived.mov");
        Project withIt = editor->project();
        withIt.assets.push_back(arrived);
        // The project is set directly and not committed, so the show keeps playing. The frame that
        // follows must carry the new asset along instead of overwriting it with a project built
        // from the plan's base.
        editor->setProject(std::move(withIt));  // an import settles
        stepAt(*show, show->workEnd);
        const auto has = [&] { return editor->project().assets.find([&](const MediaAsset& a) { return a.id == arrived.id; }); };
        EXPECT_TRUE(has()) << stopped;
        if (stopped)
            show->revert();
        else
            stepAt(*show, show->showEnd);
        EXPECT_TRUE(show->done());
        EXPECT_TRUE(has()) << stopped;
        // The asset stays either way, but the edits do not: a stopped show leaves the gain at 0, a
        // finished one at -4.
        EXPECT_EQ(editor->project().clips[0].gainDB, stopped ? 0 : -4) << stopped;
        // open() appends three clips to this member, so without emptying it the second round would
        // start with six.
        project = Project{};
    }
}

TEST_F(ShowFixture, FinishAfterRevertDoesNothing) {
    open();
    MagicShow* show = startShow(gainPlan());
    stepAt(*show, 0.5);
    show->revert();
    show->finish();
    // The pointer is still valid because deletion is deferred. A late finish or a late frame must
    // see that the show is done and leave the project alone.
    show->step();
    EXPECT_EQ(editor->project(), project);
    EXPECT_FALSE(editor->canUndo());
}

TEST_F(ShowFixture, APerformerShowEndsInPlaceAndTellsItsLastPoint) {
    open();
    // The outer optional tells whether the callback ran at all, the inner one whether it was given
    // a point.
    std::optional<std::optional<QPointF>> told;
    MagicShow* show = startShow(gainPlan(2), MagicShow::Performer{"Claude", Qt::cyan, QPointF(30, 40),
                                                                  [&](std::optional<QPointF> last) { told = last; }});
    MagicState::shared().setBusy(true);
    const double pps = editor->view().pps();
    // A show without a performer leaves the playhead at 0, so a position other than 0 is needed to
    // see that this one keeps it.
    editor->seek(2);
    stepAt(*show, show->showEnd);
    EXPECT_TRUE(show->done());
    EXPECT_FALSE(MagicShow::current());
    ASSERT_TRUE(told && *told);
    const auto& first = show->agents.front();
    // The point told is where the first cursor let go of its last edit, taken from that slot's
    // release point.
    EXPECT_EQ(**told, *show->showSlots[static_cast<std::size_t>(first.slotIndices.back())].release);
    // The agent's cursor stays parked there over the window.
    const AgentPresence::Parked* parked = AgentPresence::shared().find(QStringLiteral("Claude"));
    ASSERT_TRUE(parked);
    EXPECT_EQ(parked->at, **told);
    EXPECT_EQ(AgentPresence::shared().overlay()->parentWidget(), window.get());
    EXPECT_EQ(AgentPresence::shared().unpark(QStringLiteral("Claude")), **told);
    // The timeline keeps its zoom and playhead; the assistant's state is not the show's to clear.
    EXPECT_DOUBLE_EQ(editor->view().pps(), pps);
    EXPECT_DOUBLE_EQ(editor->playhead, 2);
    EXPECT_TRUE(MagicState::shared().busy());
    // The show left the shared busy flag alone, so the test resets it for those that follow.
    MagicState::shared().setBusy(false);
    EXPECT_EQ(editor->history().undoStack().size(), 1u);
}

TEST_F(ShowFixture, AnAgentsCallChainsItsEditsOnOneCursorOrLandsThemAtOnce) {
    open();
    std::vector<std::optional<QPointF>> told;
    // Each call gets a performer of its own, and all of them report into the same list, so its
    // length tells how many calls have ended.
    const auto performer = [&] {
        return MagicShow::Performer{"Claude", Qt::cyan, QPointF(30, 40), [&](std::optional<QPointF> at) { told.push_back(at); }};
    };
    const auto gains = [&](double to) {
        std::vector<MagicEdit> edits;
        for (std::size_t i = 0; i < 3; ++i) edits.push_back(MagicEdit::gain(clipID(i), 0, to));
        return edits;
    };
    // No edits: only the start point back.
    EXPECT_FALSE(MagicShow::playForAgent(*editor, {}, performer(), clock.clock()));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], QPointF(30, 40));
    EXPECT_FALSE(MagicShow::current());

    // Three edits: one show of one cursor, each edit waiting for the one before, one undo step.
    MagicShow* show = MagicShow::playForAgent(*editor, gains(-4), performer(), clock.clock());
    ASSERT_TRUE(show);
    EXPECT_EQ(MagicShow::current(), show);
    ASSERT_EQ(show->plan().tasks.size(), 3u);
    EXPECT_EQ(show->plan().tasks[0].after, std::vector<int>{});
    EXPECT_EQ(show->plan().tasks[1].after, std::vector<int>{0});
    EXPECT_EQ(show->plan().tasks[2].after, std::vector<int>{1});
    EXPECT_EQ(show->agents.size(), 1u);
    // The second report is still outstanding: the callback waits for the show's end, not its
    // start.
    EXPECT_EQ(told.size(), 1u);
    stepAt(*show, show->showEnd);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[1]);
    EXPECT_EQ(editor->history().undoStack().size(), 1u);
    for (const Clip& clip : editor->project().clips) EXPECT_DOUBLE_EQ(clip.gainDB, -4);
    EXPECT_EQ(AgentPresence::shared().unpark(QStringLiteral("Claude")), told[1]);

    // With the window hidden they land at once, and the start point comes back unchanged.
    window->hide();
    EXPECT_FALSE(MagicShow::playForAgent(*editor, gains(-7), performer(), clock.clock()));
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[2], QPointF(30, 40));
    // Without a visible window the three edits still form one step, which makes two together with
    // the show's.
    EXPECT_EQ(editor->history().undoStack().size(), 2u);
    for (const Clip& clip : editor->project().clips) EXPECT_DOUBLE_EQ(clip.gainDB, -7);
}

TEST_F(ShowFixture, TheFramesSlowToFiveASecondWhileTheWindowIsHidden) {
    open();
    // A period of 16 ms gives about 60 frames a second, and 200 ms gives 5. A missing window
    // counts as a hidden one.
    EXPECT_EQ(MagicShow::framePeriod(window.get()), 16);
    window->showMinimized();
    window->hide();
    EXPECT_EQ(MagicShow::framePeriod(window.get()), 200);
    EXPECT_EQ(MagicShow::framePeriod(nullptr), 200);
}


TEST_F(ShowFixture, AWorkingCursorIsPressedOpensItsMenuAndIsPaintedOverTheWindow) {
    open();
    MagicPlan plan{project, {}};
    plan.tasks.push_back({MagicEdit::transition(clipID(1), Transition{}), {}, 0});
    plan.tasks.push_back({MagicEdit::trimTail({clipID(2)}, 9, 8), {}, 0});
    plan.tasks.push_back({MagicEdit::look(clipID(0), "Film Look.cube"), {}, 0});
    MagicShow* show = startShow(plan);
    ASSERT_TRUE(show->overlay());
    EXPECT_TRUE(show->overlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(show->overlay()->focusPolicy(), Qt::NoFocus);
    int index = -1;
    // The slot is searched for by the kind of its edit, since the order of the slots need not be
    // that of the tasks.
    for (std::size_t i = 0; i < show->showSlots.size(); ++i)
        if (show->showSlots[i].edit.as<MagicEdit::TransitionIn>()) index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    const MagicShow::Slot& slot = show->showSlots[static_cast<std::size_t>(index)];
    // The agent's position in its list is what counts, because the frames in agentFrames are
    // looked up by the same index.
    const auto owner = std::find_if(show->agents.begin(), show->agents.end(), [&](const MagicShow::Agent& a) {
        return std::find(a.slotIndices.begin(), a.slotIndices.end(), index) != a.slotIndices.end();
    });
    ASSERT_NE(owner, show->agents.end());
    const std::size_t agent = static_cast<std::size_t>(owner - show->agents.begin());

    // q is the share of the slot that has passed. The frame comes back as a copy, so a later step
    // does not change it.
    const auto frameAt = [&](double q) {
        stepAt(*show, slot.start + q * (slot.end - slot.start));
        return show->agentFrames.at(agent);
    };
    MagicShow::AgentFrame frame = frameAt(0.5);
    EXPECT_TRUE(frame.pressed && frame.menu);
    EXPECT_FALSE(frame.menuLit);
    frame = frameAt(0.7);
    ASSERT_TRUE(slot.grab && slot.release);  // latched from the first working frame
    // The cursor travels between 0.3 and 0.75 of the slot. At 0.7 that is 0.4 / 0.45, about 0.89
    // of the way before easing.
    const double e = MagicEdit::eased((0.7 - 0.3) / 0.45);
    const QPointF expected = *slot.grab + (*slot.release - *slot.grab) * e;
    EXPECT_NEAR(frame.at.x(), expected.x(), 1e-6);
    EXPECT_NEAR(frame.at.y(), expected.y(), 1e-6);
    EXPECT_TRUE(frame.menu && frame.menuLit);
    EXPECT_EQ(frame.menuAt, *slot.grab + QPointF(4, 6));
    EXPECT_NEAR(frame.scale, 0.88, 1e-9);
    EXPECT_FALSE(frame.tag.isEmpty());
    EXPECT_FALSE(frameAt(0.95).menu);  // closed before the work ends
    // The show is stepped back because the frame just before closed the menu, and the overlay has
    // to be painted with the menu open.
    frame = frameAt(0.7);

    // The arrow and the menu are on the window's picture; without the overlay they are not.
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        useTheme(theme);
        show->overlay()->repaint();
        const QImage with = window->grab().toImage();
        saveScreen(with, theme == AppTheme::dark ? "show-mid-dark" : "show-mid-light");
        show->overlay()->hide();
        const QImage without = window->grab().toImage();
        show->overlay()->show();
        // The two points lie a little inside the arrow and the menu. Comparing the picture with
        // and without the overlay at each shows that something is painted there, whatever the
        // theme's colours.
        const QPoint inArrow = (frame.at + QPointF(3, 8)).toPoint();
        const QPoint inMenu = (frame.menuAt + QPointF(58, 14)).toPoint();
        EXPECT_NE(with.pixel(inArrow), without.pixel(inArrow));
        EXPECT_NE(with.pixel(inMenu), without.pixel(inMenu));
    }
    show->revert();
    EXPECT_FALSE(show->overlay());
}

TEST_F(ShowFixture, APerformersCursorStartsWhereTheAgentsWasAndItsTagCarriesItsName) {
    open();
    MagicShow* show = startShow(gainPlan(1), MagicShow::Performer{"Claude", Qt::cyan, QPointF(30, 40), nullptr});
    ASSERT_EQ(show->agents.size(), 1u);
    const MagicShow::Slot& slot = show->showSlots.front();
    // Half of the slot is used because the label follows the edit's progress, so the expected text
    // is made with 0.5 as well.
    stepAt(*show, slot.start + 0.5 * (slot.end - slot.start));
    const QString label = QString::fromStdString(slot.edit.cardLabel(0.5));
    EXPECT_EQ(show->agentFrames[0].tag, QStringLiteral("Claude \u00B7 ") + label);
    EXPECT_DOUBLE_EQ(show->agentFrames[0].opacity, 1);  // there at once where the agent's cursor was
    stepAt(*show, 0);
    // At show time 0 the cursor stands exactly at the performer's start point, before it sets off
    // for its first clip.
    EXPECT_EQ(show->agentFrames[0].at, QPointF(30, 40));
    show->revert();
}


// Closing and loading must both land the running show first, so that neither a half-made edit is
// saved nor a later frame written into a different document.
TEST_F(ShowFixture, QuittingOrOpeningMidShowLandsTheWholePlanInItsOwnDocument) {
    open();
    const auto file = home / "Doc.lumi";
    editor->load(project, file, false);
    project = editor->project();
    MagicPlan plan = gainPlan();
    plan.tasks.push_back({MagicEdit::remove({clipID(1)}, true), {}, 0});
    Project expected = plan.base;
    for (const MagicTask& task : plan.tasks) task.edit.apply(expected, 1);
    QPointer<MagicShow> show = startShow(plan);
    stepAt(*show, show->workEnd / 2);
    // The check makes sure that the show really is in the middle, so that the equality after
    // closing is the work of canClose.
    ASSERT_NE(editor->project(), expected);

    // The close check saves what the show was making, whole.
    EXPECT_TRUE(editor->canClose(true));
    EXPECT_TRUE(show->done());
    EXPECT_EQ(editor->project(), expected);
    // The file is read back from disk, which shows that the landing came before the saving.
    const auto saved = readProjectFile(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved.value().clips.size(), expected.clips.size());
    EXPECT_EQ(saved.value().clips[0].gainDB, expected.clips[0].gainDB);
    editor->undo();
    EXPECT_EQ(editor->project(), project);

    // Another document opened mid-show keeps what it holds: the show ends first, in the old one.
    editor->redo();
    show = startShow(gainPlan());
    stepAt(*show, show->workEnd / 2);
    Project other;
    editor->load(other, std::nullopt, false);
    EXPECT_TRUE(show->done());
    // A frame that comes late must not bring the old project's clips into the newly loaded
    // document.
    show->step();
    EXPECT_TRUE(editor->project().clips.empty());
    EXPECT_FALSE(editor->canUndo());
}


// Two edits on two clips give two cards. One is followed through its whole life: hidden, sliding
// in, turning its knob, flying off and hidden again.
TEST_F(ShowFixture, CardsSlideInTurnTheirKnobsAndTheBackdropCountsThem) {
    open();
    MagicPlan plan{project, {}};
    plan.tasks.push_back({MagicEdit::grade(clipID(0), MagicGradeKey::contrast, -50), {}, 0});
    plan.tasks.push_back({MagicEdit::grade(clipID(1), MagicGradeKey::exposure, 1), {}, 0});
    MagicShow* show = startShow(plan);
    ASSERT_EQ(show->cards.size(), 2u);
    const MagicShow::Card& card = show->cards.at(clipID(0));
    // A card refers to its edits by their index in showSlots.
    const MagicShow::Slot& slot = show->showSlots[static_cast<std::size_t>(card.slotIndices.front())];

    stepAt(*show, card.appear - 0.01);
    EXPECT_FALSE(show->cardFrames[clipID(0)].visible);
    stepAt(*show, card.appear + 0.08);
    MagicShow::CardFrame frame = show->cardFrames[clipID(0)];
    ASSERT_TRUE(frame.visible && card.frame);
    // An eighth of the slide is left at this moment: the card is 40 × 0.125 = 5 points right of
    // its resting place, and its opacity is the remainder, 0.875.
    EXPECT_NEAR(frame.centre.x(), card.frame->center().x() + 40 * 0.125, 1e-6);
    EXPECT_NEAR(frame.opacity, 0.875, 1e-6);
    // Entry 1 is the contrast knob; exposure comes before it and saturation after.
    EXPECT_DOUBLE_EQ(frame.values[1], 0);
    EXPECT_EQ(frame.look, "None");

    const double mid = (slot.start + slot.end) / 2;
    stepAt(*show, mid);
    EXPECT_NEAR(show->cardFrames[clipID(0)].values[1], -25, 1e-6);
    const auto up = std::count_if(show->cards.begin(), show->cards.end(),
                                  [&](const auto& c) { return mid >= c.second.appear && mid < c.second.vanish; });
    // The slots depend on the schedule, so the expected text is worked out from how many cards are
    // up at that moment. A card counts from appear up to, but not including, vanish.
    EXPECT_EQ(show->backdropCount, up == 2 ? QStringLiteral("2 clips") : QStringLiteral("1 clip"));
    EXPECT_GT(show->backdropOpacity, 0);
    if (up == 2) {
        show->overlay()->repaint();
        saveScreen(window->grab().toImage(), "show-cards-dark");
    }
    stepAt(*show, card.vanish + 0.08);  // flying to its clip
    frame = show->cardFrames[clipID(0)];
    EXPECT_NEAR(frame.scale, 0.65, 1e-6);
    EXPECT_NEAR(frame.opacity, 0.5, 1e-6);
    // The knob keeps its final value during the flight while the card shrinks and fades.
    EXPECT_DOUBLE_EQ(frame.values[1], -50);
    stepAt(*show, card.vanish + 0.17);
    EXPECT_FALSE(show->cardFrames[clipID(0)].visible);
    show->revert();
}

// A live grade of three knobs on one clip: each knob travels to the value its edit asks for and stays
// there while the next knob moves, though the grades reach the project only 0.1 s before the card flies
// off; from then on the knobs show what the project holds, the same values.
TEST_F(ShowFixture, EachKnobKeepsTheValueItsEditEndedAtUntilTheCardsGradesLand) {
    open();
    MagicPlan plan{project, {}};
    // The values are in the order of the card's knobs, so asked[k], knobs[k] and frame.values[k]
    // below speak of the same one.
    const double asked[3] = {2, -50, 100};
    plan.tasks.push_back({MagicEdit::grade(clipID(0), MagicGradeKey::exposure, asked[0]), {}, 0});
    plan.tasks.push_back({MagicEdit::grade(clipID(0), MagicGradeKey::contrast, asked[1]), {}, 0});
    plan.tasks.push_back({MagicEdit::grade(clipID(0), MagicGradeKey::saturation, asked[2]), {}, 0});
    MagicShow* show = startShow(plan);
    ASSERT_EQ(show->cards.size(), 1u);
    const MagicShow::Card& card = show->cards.at(clipID(0));
    ASSERT_EQ(card.slotIndices.size(), 3u);
    std::vector<const MagicShow::Slot*> knobs;
    for (const int index : card.slotIndices) knobs.push_back(&show->showSlots[static_cast<std::size_t>(index)]);
    // The grades of a card reach the project together at this moment, not one by one as their
    // edits end.
    const double landing = card.vanish - 0.1;

    // The moments: each knob halfway and just after its end, the last moment before the landing, the
    // landing and the flight. At each, every knob is at its base (0) before its edit, on its way during
    // it, and at the value asked for after it, landed or not.
    std::vector<std::pair<std::string, double>> moments;
    for (std::size_t k = 0; k < knobs.size(); ++k) {
        moments.emplace_back("knob " + std::to_string(k) + " halfway", (knobs[k]->start + knobs[k]->end) / 2);
        // A knob that ends too close to the landing gets no such moment, since the value would no
        // longer be seen held by the card alone.
        if (knobs[k]->end + 0.01 < landing) moments.emplace_back("knob " + std::to_string(k) + " done", knobs[k]->end + 0.01);
    }
    moments.emplace_back("just before landing", landing - 0.01);
    moments.emplace_back("landed", landing + 0.05);
    moments.emplace_back("flying to the clip", card.vanish + 0.08);
    int heldWhileNotLanded = 0;
    for (const auto& [name, t] : moments) {
        SCOPED_TRACE(name);
        stepAt(*show, t);
        const Clip* live = lumivane::clip(editor->project(), clipID(0));
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live->grade.has_value(), t >= landing) << "the grades reach the project when the card lands";
        const MagicShow::CardFrame& frame = show->cardFrames[clipID(0)];
        ASSERT_TRUE(frame.visible);
        for (std::size_t k = 0; k < knobs.size(); ++k) {
            const double value = frame.values[k];
            if (t < knobs[k]->start) {
                EXPECT_EQ(value, 0) << "knob " << k;
            } else if (t < knobs[k]->end) {
                // Dividing by the value asked for makes one check serve both signs: -25 of -50 and
                // 1 of 2 are both 0.5.
                EXPECT_GT(value / asked[k], 0) << "knob " << k;
                EXPECT_LT(value / asked[k], 1) << "knob " << k;
            } else {
                EXPECT_NEAR(value, asked[k], 1e-9) << "knob " << k;
                // This counts the sightings that matter: the knob has finished but the project has
                // no grade yet, so the value cannot come from the clip.
                if (t < landing) ++heldWhileNotLanded;
            }
        }
    }
    // Without this count the loop could pass with no knob ever seen in that state. If all three
    // have ended by the moment just before the landing, that moment alone supplies three.
    EXPECT_GE(heldWhileNotLanded, 3) << "every knob is seen holding before the landing";
    show->revert();
}

}  // namespace
}  // namespace lumivane::testsupport
