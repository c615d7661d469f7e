// The keyboard dispatcher in a shown main window: which keys act, which type into text fields, which
// go to the menus, and when nothing acts at all.
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include "analysis/CaptionBlocks.h"
#include "app/ContentView.h"
#include "app/ShellTestSupport.h"
#include "assistant/MagicState.h"
#include "model/ProjectQueries.h"
#include "timeline/TimelineCanvas.h"
#include "timeline/TimelineLayout.h"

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

    // The main window with its real panes (library, viewer, inspector, timeline), its menus and the
    // dispatcher, the timeline canvas laid out.
    void makeEditorWindow(Project project) {
        editor = makeEditor();
        editor->load(std::move(project), std::nullopt, false);
        window = std::make_unique<MainWindow>(*prefs);
        content = new ContentView(*editor, *prefs, magic, ContentView::Hooks{}, {"lumivane"});
        window->installContent(content, content->timeline());
        menus = std::make_unique<AppMenus>(*window->menuBar(), *window, *editor, *keys, AppMenus::Shell{});
        ShortcutDispatcher::Hooks hooks{[] { return TimelineCanvas::shared(); }, [](QObject*, QEvent*) { return false; }};
        dispatcher = std::make_unique<ShortcutDispatcher>(*editor, *keys, hooks);
        dispatcher->install();
        window->resize(1480, 940);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        canvas = TimelineCanvas::shared();
        ASSERT_TRUE(canvas);
        ASSERT_TRUE(runUntil([&] { return canvas->layout.row(editor->project().videoTracks[0].id).has_value(); }));
    }
    // Clicks the canvas at a time on a track's row (or, without a track, in the caption lane).
    void clickTimeline(double time, std::optional<Uuid> track) {
        const TimelineCoordinates c = canvas->coordinates();
        double y = 0;
        if (track) {
            const auto row = canvas->layout.row(*track);
            ASSERT_TRUE(row);
            y = c.viewY(row->y + row->height / 2);
        } else {
            ASSERT_TRUE(canvas->layout.captionY);
            y = c.viewY(*canvas->layout.captionY + TimelineLayout::captionLaneDrawn / 2);
        }
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPointF(canvas->xForTime(time), y).toPoint());
        ASSERT_EQ(QApplication::focusWidget(), canvas);
    }

    MagicState magic;
    ContentView* content = nullptr;
    TimelineCanvas* canvas = nullptr;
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

// Delete pressed in the timeline deletes the timeline's selection, without closing the gap, even while a
// library item is picked too (Reveal in Media picks the clip's file and leaves the clip selected); the
// library item stays and nobody is asked. The Clip menu's Delete still deletes the library's picks first.
TEST_F(ShortcutDispatcherTest, DeleteInTheTimelineDeletesTheTimelinesSelectionNotTheLibrarysPicks) {
    Project project;
    const MediaAsset film = assetAt("/media/film.mov");
    project.assets.push_back(film);
    const Uuid v1 = project.videoTracks[0].id;
    const Clip first = clipOn(v1, 0, 2, film.id);
    const Clip second = clipOn(v1, 2, 2, film.id);
    project.clips.push_back(first);
    project.clips.push_back(second);
    makeEditorWindow(project);

    clickTimeline(1, v1);
    ASSERT_EQ(editor->selection(), UuidSet{first.id});
    editor->revealInMedia();
    ASSERT_EQ(editor->mediaSelection(), UuidSet{film.id});
    ASSERT_EQ(editor->selection(), UuidSet{first.id});
    ASSERT_EQ(QApplication::focusWidget(), canvas);

    type(Qt::Key_Delete);
    EXPECT_FALSE(clip(editor->project(), first.id)) << "the selected clip goes";
    ASSERT_TRUE(clip(editor->project(), second.id));
    EXPECT_DOUBLE_EQ(clip(editor->project(), second.id)->start, 2) << "without ripple";
    EXPECT_TRUE(asset(editor->project(), film.id)) << "the library item stays";
    EXPECT_EQ(editor->mediaSelection(), UuidSet{film.id});
    EXPECT_TRUE(dialogs->alerts.empty());
    EXPECT_EQ(editor->history().undoStack().size(), 1u);

    // The Clip menu's Delete: the library's picks first (after asking; the script cancels).
    clickTimeline(3, v1);
    editor->revealInMedia();
    ASSERT_EQ(QApplication::focusWidget(), canvas);
    QAction* clipDelete = menus->action(QStringLiteral("delete"));
    ASSERT_TRUE(clipDelete);
    clipDelete->trigger();
    EXPECT_EQ(dialogs->alerts.size(), 1u) << "deleting library media is asked about";
    EXPECT_TRUE(clip(editor->project(), second.id));
    EXPECT_TRUE(asset(editor->project(), film.id));

    // The Edit menu's Delete goes where the focus is: the timeline here.
    QAction* editDelete = menus->action(QStringLiteral("deleteFocused"));
    ASSERT_TRUE(editDelete);
    menus->refresh(AppMenus::Menu::edit);
    EXPECT_TRUE(editDelete->isEnabled());
    editDelete->trigger();
    EXPECT_FALSE(clip(editor->project(), second.id));
    EXPECT_TRUE(asset(editor->project(), film.id));
    EXPECT_EQ(dialogs->alerts.size(), 1u);
}

// The same with caption blocks picked in the lane: their words go, the clips and the library item stay.
TEST_F(ShortcutDispatcherTest, DeleteInTheTimelineDeletesThePickedCaptionsNotTheLibrarysPicks) {
    Project project;
    MediaAsset voice = assetAt("/media/voice.wav");
    voice.kind = MediaKind::audio;
    voice.hasAudio = true;
    project.assets.push_back(voice);
    Clip said = clipOn(project.audioTracks[0].id, ClipKind::audio, 0, 4, voice.id);
    said.captioned = true;
    project.clips.push_back(said);
    project.captions = CaptionTrack{};
    makeEditorWindow(project);
    editor->captionBlockMaker = [](const Project& p, MediaStore&) {
        std::vector<CaptionBlock> blocks;
        for (const Clip& c : captionedClips(p))
            blocks.push_back({c.id, *c.assetID, c.start + 1, c.start + 2, {{1, 2, "hello", 1, {1}}}});
        return blocks;
    };
    editor->captionCache.reset();
    canvas->setNeedsDisplay();
    ASSERT_TRUE(runUntil([&] { return canvas->layout.captionY.has_value(); }));

    clickTimeline(1.5, std::nullopt);
    ASSERT_EQ(editor->captionSelection().size(), 1u);
    editor->setMediaSelection({voice.id});
    ASSERT_EQ(QApplication::focusWidget(), canvas);

    type(Qt::Key_Delete);
    ASSERT_TRUE(editor->project().captionFixes) << "the picked block's words are left out";
    EXPECT_EQ((*editor->project().captionFixes)->count(voice.id), 1u);
    EXPECT_TRUE(clip(editor->project(), said.id));
    EXPECT_TRUE(asset(editor->project(), voice.id)) << "the library item stays";
    EXPECT_TRUE(dialogs->alerts.empty());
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
