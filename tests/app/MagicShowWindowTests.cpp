// The agent show on the program's own main window: the editor lock's verdicts and the anchors' places.
#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "app/AppMenus.h"
#include "app/EmptyViewerPrompt.h"
#include "app/LumivaneApp.h"
#include "app/MagicButton.h"
#include "app/MainWindow.h"
#include "app/PreviewView.h"
#include "assistant/MagicState.h"
#include "assistant/session/MagicAgent.h"
#include "assistant/show/MagicAnchors.h"
#include "assistant/show/MagicLock.h"
#include "assistant/show/MagicShow.h"
#include "assistant/show/MagicThinking.h"
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"
#include "ShowWindowSupport.h"

namespace lumivane {
namespace {

using testsupport::ShowWindow;

// Drives the agent show and the thinking overlay on a real main window that the ShowWindow fixture
// supplies, and checks which input gets through. One test hands made-up events straight to
// magicLockVerdict; the others send key presses or play plans, then read the outcome from the
// EditorModel, MagicShow and the Magic button. The run itself is reached through static calls and
// MagicState::shared(), so it isn't tied to one window, and a test that goes through several runs
// must end each before it starts the next. The last test checks the anchors' frames against the
// widgets they stand for.
MagicLock::Event click(const QWidget* window, QPointF at) {
    MagicLock::Event e;
    e.window = window;
    e.position = at;
    return e;
}
// Sets the kind explicitly, while click() relies on the default kind of a new event.
MagicLock::Event key(const QWidget* window, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    MagicLock::Event e;
    e.kind = MagicLock::Event::Kind::key;
    e.window = window;
    e.key = code;
    e.modifiers = modifiers;
    return e;
}

TEST_F(ShowWindow, TheTenScriptedEventsGetTheLocksVerdicts) {
    const double w = window->width(), h = window->height();
    const auto button = MagicAnchors::frame("magicButton");
    ASSERT_TRUE(button);
    // The title strip click below is at x = 300, so the Magic button has to start further right or
    // that click could land on it.
    ASSERT_GT(button->left(), 300);
    // QRectF gives the true edge and centre: a QRect with left 400 and width 100 has right() 499,
    // the QRectF made from it 500.
    const QRectF b(*button);
    const std::vector<MagicLock::Event> events = {
        click(window, {w * 0.5, h - 120}),            // click timeline
        click(window, {w * 0.5, h * 0.5}),            // click viewer
        click(window, b.center()),                    // click Magic button
        click(window, {b.right() + 40, b.center().y()}),  // click Export
        click(window, {300, 15}),                     // click title strip
        key(window, Qt::Key_Space),
        key(window, Qt::Key_Delete),
        key(window, Qt::Key_Z, Qt::ControlModifier),
        key(window, Qt::Key_Q, Qt::ControlModifier),
        key(window, Qt::Key_Escape),
    };
    QStringList verdicts;
    for (const auto& event : events) verdicts << MagicLock::name(magicLockVerdict(event, window, true));
    // The verdicts are matched by position, so the order of the events above is part of the
    // expectation: the two stops are the third event (Magic button) and the tenth (Escape).
    EXPECT_EQ(verdicts.join(", ").toStdString(), "blocked, blocked, stop, blocked, pass, pass, blocked, blocked, pass, stop");
}

TEST_F(ShowWindow, WithAShowsFilterCtrlZLeavesTheUndoStackAlone) {
    EditorModel& editor = *app->editor();
    // Gives the undo stack one real entry, so that a Ctrl+Z that slipped through would show as a
    // size of 0.
    editor.commit([](Project& p) { p.clips.edit(0).gainDB = -5; });
    ASSERT_EQ(editor.history().undoStack().size(), 1u);
    MagicPlan plan{editor.project(), {}};
    plan.tasks.push_back({MagicEdit::gain(editor.project().clips[0].id, -5, -8), {}, 0});
    ASSERT_TRUE(MagicShow::play(editor, plan));
    // The key goes to the widget with the focus, or to the window when none has it. The same
    // target serves all three key presses, so their outcomes can be compared.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.history().undoStack().size(), 1u);
    EXPECT_TRUE(MagicShow::current());
    // Escape stops the show and puts the project back as it was before it.
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(MagicShow::current());
    // The value is the committed -5, neither the show's -8 nor the gain before the commit:
    // stopping takes back the show's edit alone.
    EXPECT_DOUBLE_EQ(editor.project().clips[0].gainDB, -5);
    EXPECT_EQ(editor.history().undoStack().size(), 1u);
    // Without the show Ctrl+Z undoes again.
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    // The same key on the same widget now empties the stack, which proves that the earlier press
    // was held back and not just lost on its way.
    EXPECT_TRUE(editor.history().undoStack().empty());
}

// A key as the window system hands it over: to the window first, which passes it on to its widgets.
void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// A project without a marker list counts as 0, so callers can compare the number without testing
// the optional first.
std::size_t markers(const EditorModel& editor) {
    return editor.project().markers ? editor.project().markers->size() : 0;
}

TEST_F(ShowWindow, WhileARequestIsThoughtOverNoShortcutActsAndEscStopsTheRun) {
    EditorModel& editor = *app->editor();
    // A playhead away from its start makes a step by Shift+Right visible in the check below.
    editor.seek(1);
    MagicState::shared().setBusy(true);
    MagicThinking* overlay = MagicThinking::begin(editor, QStringLiteral("Local"), Qt::white);
    ASSERT_TRUE(overlay);
    // Read after the overlay has begun, so that the difference further down comes from the keys
    // alone.
    const int generation = MagicShow::runGeneration();
    press(window, Qt::Key_M);
    press(window, Qt::Key_I);
    press(window, Qt::Key_Right, Qt::ShiftModifier);
    press(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(markers(editor), 0u);
    EXPECT_FALSE(editor.project().inPoint);
    EXPECT_DOUBLE_EQ(editor.playhead, 1);
    EXPECT_EQ(MagicShow::runGeneration(), generation);
    EXPECT_GT(overlay->nudged, -10) << "a swallowed key makes the hint pop";

    press(window, Qt::Key_Escape);
    // Exactly one step: the four swallowed keys added none and Escape added one.
    EXPECT_EQ(MagicShow::runGeneration(), generation + 1);
    // The overlay is still read after Escape, so stopping has to let it fade and must not delete
    // it at once.
    EXPECT_TRUE(overlay->fading());
    EXPECT_FALSE(MagicState::shared().busy());
    // The lock is gone with the run: the keys act again.
    press(window, Qt::Key_M);
    EXPECT_EQ(markers(editor), 1u);
}

TEST_F(ShowWindow, DuringAShowSpaceAndShortcutsAreSwallowedAndEscReverts) {
    EditorModel& editor = *app->editor();
    // A copy by value, taken before the show touches the project, so the whole project can be
    // compared afterwards and not just the gain.
    const Project before = editor.project();
    MagicPlan plan{before, {}};
    plan.tasks.push_back({MagicEdit::gain(before.clips[0].id, 0, -8), {}, 0});
    ASSERT_TRUE(MagicShow::play(editor, plan));
    press(window, Qt::Key_Space);
    press(window, Qt::Key_M);
    EXPECT_FALSE(editor.isPlaying());
    EXPECT_EQ(markers(editor), 0u);
    ASSERT_TRUE(MagicShow::current());
    press(window, Qt::Key_Escape);
    EXPECT_FALSE(MagicShow::current());
    EXPECT_EQ(editor.project(), before);
    // The test commits nothing itself, so any undo step found here would have been left behind by
    // the show or its revert.
    EXPECT_FALSE(editor.canUndo());
}

// What the lock lets pass reaches its command: Space plays while the request is thought over, Ctrl+Q
// quits (through the close check, as a quit always does) while it is thought over and while its show
// plays; what the lock holds back does nothing. The lock check reports for Space what the person gets.
TEST(ShowWindowKeys, WhatTheLockLetsPassReachesItsCommand) {
    enum class Phase { thinking, show };
    struct Case {
        const char* what;
        Phase phase;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool plays;
        bool quits;
    };
    // The rows with Shift added show that the exact modifiers count: Space plays while thinking,
    // Shift+Space does nothing; Ctrl+Q quits, Ctrl+Shift+Q does not.
    const Case cases[] = {
        {"Space while thinking", Phase::thinking, Qt::Key_Space, Qt::NoModifier, true, false},
        {"Shift+Space while thinking", Phase::thinking, Qt::Key_Space, Qt::ShiftModifier, false, false},
        {"Ctrl+Q while thinking", Phase::thinking, Qt::Key_Q, Qt::ControlModifier, false, true},
        {"Ctrl+Shift+Q while thinking", Phase::thinking, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, false, false},
        {"Space during a show", Phase::show, Qt::Key_Space, Qt::NoModifier, false, false},
        {"Ctrl+Q during a show", Phase::show, Qt::Key_Q, Qt::ControlModifier, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty TestBody makes the fixture a concrete class, so each row can create its own
        // window inside the loop.
        struct Window : testsupport::ShowWindow {
            void TestBody() override {}
        } f;
        std::vector<int> exits;
        // Set before open(), and it records the exit status in place of ending the test process.
        // It holds `exits` by reference, so the row's window is torn down while that vector still
        // exists.
        f.adjustHooks = [&](AppHooks& hooks) { hooks.exit = [&](int status) { exits.push_back(status); }; };
        // An ASSERT that fails inside open() returns from open() only; this wrapper ends the test
        // as well, before the app is used.
        ASSERT_NO_FATAL_FAILURE(f.open());
        EditorModel& editor = *f.app->editor();
        if (c.phase == Phase::thinking) {
            MagicState::shared().setBusy(true);
            ASSERT_TRUE(MagicThinking::begin(editor, QStringLiteral("Local"), Qt::white));
        } else {
            MagicPlan plan{editor.project(), {}};
            plan.tasks.push_back({MagicEdit::gain(editor.project().clips[0].id, 0, -8), {}, 0});
            ASSERT_TRUE(MagicShow::play(editor, plan));
        }
        // Runs before the key is pressed, while the row's phase is still in force.
        const std::string check = MagicShow::runMagicLockCheck(f.window);
        if (c.key == Qt::Key_Space && c.modifiers == Qt::NoModifier) {
            EXPECT_NE(check.find(c.plays ? "space: pass" : "space: blocked"), std::string::npos) << check;
        }
        if (c.key == Qt::Key_Q && c.modifiers == Qt::ControlModifier) {
            EXPECT_NE(check.find("cmd-q: pass"), std::string::npos) << check;
        }
        press(f.window, c.key, c.modifiers);
        EXPECT_EQ(editor.isPlaying(), c.plays);
        // Comparing the whole list catches a second exit as well as a wrong status: a quit must
        // give exactly one 0.
        EXPECT_EQ(exits, c.quits ? std::vector<int>{0} : std::vector<int>{});
        if (editor.isPlaying()) editor.pause();
        // The show and the busy flag outlive the row's window, so both are cleared here or the
        // next row would start in this row's phase.
        MagicShow::stop();
        MagicState::shared().setBusy(false);
        // Called by hand because the test framework tears down only the fixtures it creates
        // itself.
        f.TearDown();
    }
}

// An outside agent's plan that builds a new cut: the show starts from an empty timeline. The Magic
// button names the agent whose edits land, and the viewer shows no empty-edit advice meanwhile.
TEST_F(ShowWindow, AnAgentsNewCutPlaysUnderItsNameWithoutTheEmptyEditPrompt) {
    EditorModel& editor = *app->editor();
    auto* button = window->findChild<MagicButton*>();
    auto* viewer = window->findChild<PreviewView*>();
    ASSERT_TRUE(button && viewer);
    // A copy: emptying its clips leaves the editor's project alone, while the tracks and assets
    // the plan refers to stay in it.
    Project base = editor.project();
    while (!base.clips.empty()) base.clips.erase(0);
    MagicPlan plan{base, {}};
    plan.tasks.push_back(
        {MagicEdit::place({testsupport::clipOn(base.videoTracks[0].id, 0, 3, base.assets[1].id)}, base.assets[1].id), {}, 0});
    const MagicShowSeam& seam = MagicAgent::programShow();
    ASSERT_TRUE(seam.playAgentPlan);
    ASSERT_TRUE(seam.playAgentPlan(editor, plan, QStringLiteral("Claude"), {}));
    ASSERT_TRUE(MagicShow::current());
    // Lets the button and the viewer catch up with the started show before their state is read.
    QApplication::processEvents();
    EXPECT_TRUE(editor.project().clips.empty()) << "the show starts from its base";
    EXPECT_FALSE(viewer->prompt()->isVisible());
    EXPECT_EQ(button->title(), QStringLiteral("Claude"));
    EXPECT_FALSE(testsupport::saveScreen(*window, "show-agent-new-cut-starts", 1).empty());
    MagicShow::stop();
    QApplication::processEvents();
    EXPECT_EQ(button->title(), QStringLiteral("Magic"));

    // Local's own plans are Local's.
    plan.base = editor.project();
    // Replaces the task list, so the clip placed by the agent's plan isn't played again; the base
    // was renewed too, since the old one had no clips.
    plan.tasks = {{MagicEdit::gain(editor.project().clips[0].id, 0, -3), {}, 0}};
    // Played directly, with no agent's name passed, unlike the call through the seam above; the
    // button then shows "Local".
    ASSERT_TRUE(MagicShow::play(editor, plan));
    QApplication::processEvents();
    EXPECT_EQ(button->title(), QStringLiteral("Local"));
}

TEST_F(ShowWindow, EveryAnchorSitsOnItsView) {
    QImage picture = window->grab().toImage();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    int shown = 0;
    std::vector<QString> keys = MagicAnchors::keys();
    // Library items are looked up by their asset id in upper case, so these keys are built from
    // the project.
    for (const MediaAsset& asset : app->editor()->project().assets)
        keys.push_back(QString::fromStdString(asset.id.string()).toUpper());
    for (const QString& key : keys) {
        QWidget* view = MagicAnchors::view(key);
        const auto frame = MagicAnchors::frame(key);
        // A key without a frame is skipped, not failed; the named anchors and the minimum count
        // after the loop keep this from hiding too much.
        if (!frame) continue;
        ++shown;
        // A frame can come without a view of its own, and then only its overlap with the window is
        // checked.
        if (view) {
            EXPECT_EQ(view->window(), window) << key.toStdString();
            EXPECT_EQ(frame->topLeft(), view->mapTo(window, QPoint(0, 0))) << key.toStdString();
        }
        EXPECT_TRUE(window->rect().intersects(*frame)) << key.toStdString();
        painter.setPen(QPen(QColor(255, 80, 200), 2));
        // The pen is 2 wide and centred on the line, so moving each side in by 1 keeps the outline
        // within the frame.
        painter.drawRect(QRectF(*frame).adjusted(1, 1, -1, -1));
        // The label's width is estimated from the key's length: "viewer" has 6 letters, giving 8 +
        // 6 × 6.5 = 47.
        painter.fillRect(QRectF(frame->left() + 2, frame->top() + 2, 8 + key.size() * 6.5, 15), QColor(0, 0, 0, 180));
        painter.setPen(Qt::white);
        painter.drawText(QPointF(frame->left() + 5, frame->top() + 13), key);
    }
    // Painting has to end before the picture is saved.
    painter.end();
    for (const char* key : {"magicButton", "library", "libraryList", "viewer", "inspector"})
        EXPECT_TRUE(MagicAnchors::frame(key)) << key;
    // Every library item answers through its list.
    for (const MediaAsset& asset : app->editor()->project().assets)
        EXPECT_TRUE(MagicAnchors::frame(QString::fromStdString(asset.id.string()).toUpper()));
    EXPECT_GE(shown, 11);
    EXPECT_FALSE(testsupport::saveScreen(picture, "show-anchors").empty());
}

}  // namespace
}  // namespace lumivane
