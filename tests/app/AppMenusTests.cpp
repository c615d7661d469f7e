// The menus: entries built from the editor's state and applied to QActions in place, their keys from the
// shortcut store, the Open Recent list, the Edit menu's clipboard commands and the menu dump.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include "app/ShellTestSupport.h"
#include "editor/EditActionTarget.h"
#include "support/Clips.h"
#include "support/TestScreens.h"

namespace lumivane::testsupport {
namespace {

// A focusable view that answers the Edit menu itself, as the timeline canvas will.
class FakeEditTarget : public QWidget, public EditActionTarget {
public:
    FakeEditTarget() { setFocusPolicy(Qt::StrongFocus); }
    // Refuses paste alone, so a test can see one clipboard entry enabled and another disabled for
    // the same focused view.
    bool canPerform(EditAction action) const override { return action != EditAction::paste; }
    void perform(EditAction action) override { performed.push_back(action); }
    // Keeps the order of the calls, so a test can compare the whole sequence.
    std::vector<EditAction> performed;
};

class AppMenusTest : public ShellTest {
protected:
    // The visible entries of the Open Recent submenu as "title" (disabled ones as "(title)"), "—" for a divider.
    std::vector<std::string> recentEntries() const {
        QMenu* recent = nullptr;
        for (QAction* entry : menus->menu(AppMenus::Menu::file)->actions())
            if (entry->menu() && entry->text() == "Open Recent") recent = entry->menu();
        std::vector<std::string> shown;
        // Without an Open Recent submenu the list is empty, which is distinct from a submenu
        // holding only a disabled "Clear Menu".
        if (!recent) return shown;
        for (QAction* entry : recent->actions()) {
            // Hidden entries are left out, so the result is what a user would see and not
            // everything the menu holds.
            if (!entry->isVisible()) continue;
            const std::string title = entry->isSeparator() ? "—" : entry->text().toStdString();
            shown.push_back(entry->isEnabled() || entry->isSeparator() ? title : "(" + title + ")");
        }
        return shown;
    }
};

TEST_F(AppMenusTest, TheMenusAndTheirTitlesCarryNoMnemonics) {
    makeShell();
    std::vector<std::string> titles;
    for (QAction* top : window->menuBar()->actions()) titles.push_back(top->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "View", "Clip", "Mark", "Help"}));
    // Goes one level deep: the titles in each top menu are checked, but not those inside submenus,
    // where a file name may hold a doubled "&".
    for (QAction* top : window->menuBar()->actions())
        for (QAction* entry : top->menu()->actions()) EXPECT_FALSE(entry->text().contains('&')) << entry->text().toStdString();
    // Every entry is also the window's, so its key works while the menu bar is hidden.
    EXPECT_TRUE(window->actions().contains(menus->action("split")));
}

TEST_F(AppMenusTest, OpenRecentListsTheDocumentsAndClearMenuEmptiesIt) {
    // Stored before the shell is made, so the list is there when the menus are first built.
    prefs->set("recentDocuments", std::vector<std::string>{"/films/Trip & Back.lumi", "/films/Old.vantrix"});
    makeShell();
    // The extension is dropped and "&" is doubled, since Qt would take a single one as a mnemonic
    // mark and not draw it.
    EXPECT_EQ(recentEntries(), (std::vector<std::string>{"Trip && Back", "Old", "—", "Clear Menu"}));
    menus->action("clearRecentProjects")->trigger();
    EXPECT_TRUE(editor->recentProjects().empty());
    // Clearing removes the key itself and does not leave an empty list behind.
    EXPECT_FALSE(prefs->contains("recentDocuments"));
    // With no documents the divider goes too, and "Clear Menu" stays but is disabled.
    EXPECT_EQ(recentEntries(), std::vector<std::string>{"(Clear Menu)"});
}

TEST_F(AppMenusTest, OpenRecentShowsItsDividerAboveClearMenu) {
    prefs->set("recentDocuments", std::vector<std::string>{"/films/Trip.lumi", "/films/Old.vantrix"});
    makeShell();
    QMenu* file = menus->menu(AppMenus::Menu::file);
    QMenu* recent = nullptr;
    for (QAction* entry : file->actions())
        if (entry->menu() && entry->text() == "Open Recent") recent = entry->menu();
    ASSERT_NE(recent, nullptr);
    // popup() returns at once, unlike exec(), so the test can open the submenu beside it and
    // measure both.
    file->popup(window->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    recent->popup(file->mapToGlobal(QPoint(file->width(), 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(recent));
    QAction* divider = nullptr;
    for (QAction* entry : recent->actions())
        if (entry->isVisible() && entry->isSeparator()) divider = entry;
    ASSERT_NE(divider, nullptr);
    // The geometry is known only once the menu has been laid out, hence the waits for exposure
    // above.
    EXPECT_GT(recent->actionGeometry(divider).height(), 0) << "laid out, not collapsed";
    EXPECT_FALSE(saveScreen(*recent, "menu-open-recent").empty());
    EXPECT_FALSE(saveScreen(*file, "menu-file").empty());
    recent->hide();
    file->hide();
}

TEST_F(AppMenusTest, SetInAndSetOutTakeTheNearestFrameHalvesAwayFromZero) {
    Project project = projectWithClip(10);
    project.fps = 25;
    makeShell(project);
    // At 25 frames per second 1.01 is frame 25.25, which goes to 25 or 1.0 s, and 1.02 is frame
    // 25.5, a half, which goes up to 26 or 1.04 s.
    for (const auto& [playhead, in] : {std::pair{1.01, 1.0}, std::pair{1.02, 1.04}}) {
        editor->playhead = playhead;
        menus->action("setIn")->trigger();
        EXPECT_DOUBLE_EQ(*editor->project().inPoint, in) << playhead;
    }
    editor->playhead = 3.03;
    menus->action("setOut")->trigger();
    // 3.03 is frame 75.75, so the nearest is 76, which is 3.04 s.
    EXPECT_DOUBLE_EQ(*editor->project().outPoint, 3.04);
}

TEST_F(AppMenusTest, KeysFollowTheShortcutStoreOnTheSameActions) {
    makeShell();
    QAction* split = menus->action("split");
    EXPECT_EQ(split->shortcut(), QKeySequence("Ctrl+K"));
    keys->setCombos(ShortcutAction::split, {KeyCombo{"j", true}});
    // The action must stay the same object when its key changes: the menus and the window hold it,
    // and so does the pointer taken above.
    EXPECT_EQ(menus->action("split"), split);
    EXPECT_EQ(split->shortcut(), QKeySequence("Ctrl+J"));

    QAction* snapping = menus->action("snapping");
    // A plain letter is allowed as a menu key, in contrast to the named key set below.
    EXPECT_EQ(snapping->shortcut(), QKeySequence("S"));
    keys->setCombos(ShortcutAction::snapping, {KeyCombo{"space"}});  // a plain named key: no menu key
    EXPECT_TRUE(snapping->shortcut().isEmpty());
    EXPECT_EQ(menus->action("snapping"), snapping);
}

TEST_F(AppMenusTest, EnabledStatesAndChecksFollowTheEditor) {
    makeShell();
    QAction* duplicate = menus->action("duplicate");
    QAction* clearMarkers = menus->action("clearAllMarkers");
    QAction* clearInOut = menus->action("clearInOut");
    EXPECT_FALSE(duplicate->isEnabled());
    EXPECT_FALSE(clearMarkers->isEnabled());
    EXPECT_FALSE(clearInOut->isEnabled());
    // Each of the three calls supplies what one entry needs: a selection to duplicate, a marker to
    // clear and an in point to clear.
    editor->select({editor->project().clips[0].id});
    editor->addMarker();
    editor->setInAtPlayhead();
    EXPECT_TRUE(duplicate->isEnabled());
    EXPECT_TRUE(clearMarkers->isEnabled());
    EXPECT_TRUE(clearInOut->isEnabled());

    QAction* snapping = menus->action("snapping");
    const bool before = editor->snapping();
    EXPECT_EQ(snapping->isChecked(), before);
    // One trigger must flip the editor's setting and the check mark together; the thumbnails lines
    // below go the other way, from the editor to the menu.
    snapping->trigger();
    EXPECT_EQ(editor->snapping(), !before);
    EXPECT_EQ(snapping->isChecked(), !before);
    editor->setThumbnails(false);
    EXPECT_FALSE(menus->action("thumbnails")->isChecked());
}

TEST_F(AppMenusTest, PlayheadEntriesShowTheirStateWhenTheMenuOpensAndStayUsableMeanwhile) {
    makeShell();
    editor->seek(20);  // past the clip: nothing to freeze or trim
    QAction* freeze = menus->action("freezeFrame");
    QAction* trimStart = menus->action("rippleTrimStart");
    // Enabled although the playhead is past the clip: while the menu is closed, entries that
    // depend on the playhead are left usable, so their keys are not blocked by an outdated state.
    EXPECT_TRUE(freeze->isEnabled());
    // The second argument tells refresh that the menu is opening, which makes it judge the
    // playhead entries at the current position. Calling it without the argument lifts that again.
    menus->refresh(AppMenus::Menu::clip, true);  // the menu opens
    EXPECT_FALSE(freeze->isEnabled());
    EXPECT_FALSE(trimStart->isEnabled());
    menus->refresh(AppMenus::Menu::clip);  // and closes
    EXPECT_TRUE(freeze->isEnabled());
}

TEST_F(AppMenusTest, ARippleTrimWithOnlyTheOtherPlanPausesAndResumes) {
    Project project;
    project.clips.push_back(clipOn(project.videoTracks[0].id, ClipKind::video, 0.02, 9.98));
    makeShell(project);
    // 1/30 s is about 0.0333, which is 0.0133 after the clip's start at 0.02, while half a frame
    // at 30 per second is about 0.0167.
    editor->playhead = 1.0 / 30;  // under half a frame after the clip's start: only the end plan exists
    ASSERT_FALSE(editor->rippleTrimPlan(true));
    ASSERT_TRUE(editor->rippleTrimPlan(false));
    menus->refresh(AppMenus::Menu::clip, true);
    // Both entries are enabled as soon as either plan exists, so the start trim can be chosen with
    // nothing to do.
    EXPECT_TRUE(menus->action("rippleTrimStart")->isEnabled());
    EXPECT_TRUE(menus->action("rippleTrimEnd")->isEnabled());

    const Project before = editor->project();
    editor->play();
    ASSERT_TRUE(editor->isPlaying());
    // Counting begins after play(), so the change that started playback is not among the two
    // expected below.
    SignalCount playing(editor.get(), &EditorModel::isPlayingChanged);
    menus->action("rippleTrimStart")->trigger();
    EXPECT_EQ(playing.count(), 2);  // paused, then playing again
    EXPECT_TRUE(editor->isPlaying());
    // With no start plan the trim must leave the project exactly as it was, apart from the brief
    // pause.
    EXPECT_EQ(editor->project(), before);
}

TEST_F(AppMenusTest, ClipboardCommandsGoToTheFocusedViewOrTextField) {
    makeShell();
    QAction* copy = menus->action("copy");
    QAction* paste = menus->action("paste");
    EXPECT_FALSE(copy->isEnabled());  // the timeline pane is no edit target

    auto* target = new FakeEditTarget;
    window->centralWidget()->layout()->addWidget(target);
    target->setFocus();
    // Focus may arrive only after some events have run, so the test waits for it before reading
    // the entries.
    ASSERT_TRUE(runUntil([&] { return QApplication::focusWidget() == target; }));
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(paste->isEnabled());
    copy->trigger();
    QAction* remove = menus->action("deleteFocused");
    ASSERT_TRUE(remove);
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(remove->shortcut().isEmpty()) << "the Delete key goes through the shortcut dispatcher";
    remove->trigger();
    // Paste is missing because it was never triggered; copy and delete both reached the view, in
    // that order.
    EXPECT_EQ(target->performed, (std::vector<EditAction>{EditAction::copy, EditAction::delete_}));

    auto* field = new QLineEdit("words");
    window->centralWidget()->layout()->addWidget(field);
    field->setFocus();
    ASSERT_TRUE(runUntil([&] { return QApplication::focusWidget() == field; }));
    // Only the focus has moved, with no refresh call, so the entries already follow the text field
    // here.
    EXPECT_FALSE(copy->isEnabled());  // nothing selected
    EXPECT_TRUE(paste->isEnabled());
    menus->action("selectAll")->trigger();
    EXPECT_EQ(field->selectedText(), "words");
    // A changed selection inside the same field moves no focus, so the test refreshes as an
    // opening menu does before it reads the states.
    menus->refresh(AppMenus::Menu::edit, true);
    EXPECT_TRUE(copy->isEnabled());
    // Selects two characters from index 1, the "or" of "words", which leaves "wds" after the
    // delete.
    field->setSelection(1, 2);
    menus->refresh(AppMenus::Menu::edit, true);
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    EXPECT_EQ(field->text(), "wds") << "Delete takes the selected text out";
    menus->refresh(AppMenus::Menu::edit, true);
    EXPECT_FALSE(remove->isEnabled()) << "nothing selected";
}

TEST_F(AppMenusTest, KeysWorkWithTheMenuBarHidden) {
    makeShell();
    editor->seek(5);
    window->menuBar()->hide();
    // The key goes through the action added to the window itself, since a hidden menu bar would
    // not deliver it.
    type(Qt::Key_K, Qt::ControlModifier);
    // The split at 5 s turns the project's single clip into two.
    EXPECT_EQ(editor->project().clips.size(), 2u);
}

TEST_F(AppMenusTest, TheDumpListsEveryEntryWithItsKeyAndMask) {
    makeShell();
    const auto lines = menus->dumpLines();
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_EQ(lines.front(), "MENU File");
    // The brackets hold the key and its modifier mask, and the action's id follows. Split is bound
    // to Ctrl+K, which appears here as "k 1048576".
    EXPECT_TRUE(has("MENU    Split at Playhead [k 1048576] split"));
    EXPECT_TRUE(has("MENU    Save As\u2026 [s 1179648] saveAs"));
    EXPECT_TRUE(has("MENU    Freeze Frame [f 524288] freezeFrame"));
    // Nothing is selected in the new shell, so the entry is disabled and its line ends in "(off)".
    EXPECT_TRUE(has("MENU    Duplicate [d 1179648] duplicate (off)"));
    // An entry without a key leaves the key blank with mask 0, and one without an id ends in "-".
    EXPECT_TRUE(has("MENU    Open Recent [ 0] -"));
    EXPECT_TRUE(has("MENU    Settings\u2026 [, 1048576] openSettings"));
    EXPECT_TRUE(has("MENU Help"));
    EXPECT_TRUE(has("MENU    About Lumivane [ 0] showAboutPanel"));
}

}  // namespace
}  // namespace lumivane::testsupport
