// The keyboard dispatcher in a shown main window: which keys act, which type into text fields, which
// go to the menus, and when nothing acts at all.
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include "app/ShellTestSupport.h"
#include "model/ProjectQueries.h"

namespace lumivane::testsupport {
namespace {

class ShortcutDispatcherTest : public ShellTest {
protected:
    // A text field in the main window, focused.
    QLineEdit* focusedField() {
        auto* field = new QLineEdit(window->centralWidget());
        window->centralWidget()->layout()->addWidget(field);
        field->show();
        field->setFocus();
        EXPECT_TRUE(runUntil([&] { return QApplication::focusWidget() == field; }));
        return field;
    }
    std::size_t markerCount() const { return editor->project().markers ? editor->project().markers->size() : 0; }
};

TEST_F(ShortcutDispatcherTest, SpacePlaysAndPausesButTypesIntoATextField) {
    makeShell();
    type(Qt::Key_Space);
    EXPECT_TRUE(editor->isPlaying());
    type(Qt::Key_Space);
    EXPECT_FALSE(editor->isPlaying());

    QLineEdit* field = focusedField();
    type(Qt::Key_Space);
    EXPECT_EQ(field->text(), " ");
    EXPECT_FALSE(editor->isPlaying());
}

TEST_F(ShortcutDispatcherTest, PlainMenuKeysTypeIntoTextFieldsAndCtrlSSavesOnceThroughTheMenu) {
    makeShell();
    QLineEdit* field = focusedField();
    type(Qt::Key_I);
    EXPECT_EQ(field->text(), "i");
    EXPECT_FALSE(editor->project().inPoint);

    type(Qt::Key_S, Qt::ControlModifier);  // untitled: Save asks where, once
    EXPECT_EQ(dialogs->saveSuggestions, std::vector<std::string>{"Untitled.lumi"});
    EXPECT_EQ(field->text(), "i");
}

TEST_F(ShortcutDispatcherTest, EachKeyActsOnce) {
    makeShell();
    type(Qt::Key_M);
    EXPECT_EQ(markerCount(), 1u);
    editor->seek(2);
    type(Qt::Key_I);
    EXPECT_EQ(editor->project().inPoint, 2.0);
    // Toggles carried out by the dispatcher and also carrying their key in the View menu: acting twice
    // would leave them as they were.
    const bool snapping = editor->snapping();
    const bool sticky = editor->sticky();
    type(Qt::Key_S);
    type(Qt::Key_R);
    EXPECT_EQ(editor->snapping(), !snapping);
    EXPECT_EQ(editor->sticky(), !sticky);
}

TEST_F(ShortcutDispatcherTest, APlaybackActionBoundWithCtrlIsCarriedOutHere) {
    makeShell();
    keys->setCombos(ShortcutAction::stepForward, {KeyCombo{"right", true}});
    editor->seek(1);
    type(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(editor->playhead, 1 + 1.0 / 30);
    type(Qt::Key_Right);  // no longer bound
    EXPECT_DOUBLE_EQ(editor->playhead, 1 + 1.0 / 30);
}

TEST_F(ShortcutDispatcherTest, EscapeLeavesTheViewerOrClearsTheSelectionsAndPicksTheMoveTool) {
    makeShell();
    const Uuid clip = editor->project().clips[0].id;
    auto pick = [&] {
        editor->setSelection({clip});
        editor->setMediaSelection({Uuid::random()});
        editor->setFolderSelection({"/media"});
        editor->setIncomingSelection({Uuid::random()});
        editor->setTool(Tool::cut);
    };
    pick();
    editor->toggleViewerOnly();
    ASSERT_TRUE(editor->viewerOnly());
    type(Qt::Key_Escape);
    EXPECT_FALSE(editor->viewerOnly());
    EXPECT_EQ(editor->selection(), UuidSet{clip});

    type(Qt::Key_Escape, Qt::ShiftModifier);  // with a modifier: nothing
    EXPECT_EQ(editor->selection(), UuidSet{clip});
    EXPECT_EQ(editor->tool(), Tool::cut);

    type(Qt::Key_Escape);
    EXPECT_TRUE(editor->selection().empty());
    EXPECT_TRUE(editor->mediaSelection().empty());
    EXPECT_TRUE(editor->folderSelection().empty());
    EXPECT_TRUE(editor->incomingSelection().empty());
    EXPECT_EQ(editor->tool(), Tool::move);
}

TEST_F(ShortcutDispatcherTest, NothingActsUnderAModalDialogWhileRecordingOrDuringAShow) {
    makeShell();
    {
        QDialog sheet(window.get());
        sheet.setWindowModality(Qt::WindowModal);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        QTest::keyClick(&sheet, Qt::Key_M);
        QTest::keyClick(window->timelinePane(), Qt::Key_M);
        EXPECT_EQ(markerCount(), 0u);
    }
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->timelinePane()->setFocus();
    {
        QMenu menu(window.get());  // an open menu takes the keys itself
        menu.addAction("Linear");
        menu.popup(window->mapToGlobal(QPoint(40, 40)));
        ASSERT_TRUE(runUntil([&] { return QApplication::activePopupWidget() == &menu; }));
        QTest::keyClick(&menu, Qt::Key_M);
        EXPECT_EQ(markerCount(), 0u);
        menu.close();
    }

    keys->setRecording(ShortcutAction::addMarker);
    type(Qt::Key_M);
    EXPECT_EQ(markerCount(), 0u);
    keys->setRecording(std::nullopt);

    magicLocked = true;
    type(Qt::Key_M);
    EXPECT_EQ(markerCount(), 0u);
    magicLocked = false;

    type(Qt::Key_M);
    EXPECT_EQ(markerCount(), 1u);
}

TEST_F(ShortcutDispatcherTest, EditsJumpBetweenEditPointsPassingOnesUnderHalfAFrame) {
    Project project = projectWithClip(4);
    project.clips.push_back(clipOn(project.videoTracks[0].id, 4, 3));  // edits at 0, 4 and 7
    makeShell(project);
    editor->playhead = 4 + 0.25 / 30;  // a quarter frame after the edit at 4
    type(Qt::Key_Up);
    EXPECT_DOUBLE_EQ(editor->playhead, 0);
    type(Qt::Key_Up);  // nothing before
    EXPECT_DOUBLE_EQ(editor->playhead, 0);
    type(Qt::Key_Down);
    EXPECT_DOUBLE_EQ(editor->playhead, 4);
    type(Qt::Key_End);
    EXPECT_DOUBLE_EQ(editor->playhead, 7);
}

}  // namespace
}  // namespace lumivane::testsupport
