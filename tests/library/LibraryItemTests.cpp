/*
 * Checks the library's texts, its context menus and its drag strings. The text tests call pure
 * functions with made-up assets and numbers. The menu tests fill a QMenu from an editor holding a
 * sample project, read it back as a list of row strings, and trigger some rows to see what the
 * editor does. What a menu offers depends both on the context passed in and on the editor's
 * current selection, so each test sets these up before filling a menu.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <string>
#include <vector>

#include "editor/DragMimeData.h"
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "library/LibraryMenus.h"
#include "library/LibraryTestProject.h"
#include "library/LibraryText.h"
#include "support/TestScreens.h"

namespace lumivane {
namespace {

// The path is made from the name, and zero for the size or the frame rate means that the asset has
// none.
MediaAsset asset(const std::string& name, MediaKind kind, double duration, int width, int height, double fps) {
    return testsupport::makeAsset(name, "/media/" + name, kind, duration, width, height, fps);
}

// A file whose tracks both begin `start` seconds in: its content lasts to `duration`.
MediaAsset lateAsset(const std::string& name, MediaKind kind, double start, double duration) {
    // The duration passed on is the time at which the content ends, so the content's length is
    // duration minus start. Kinds other than video get no size and no frame rate.
    MediaAsset a = asset(name, kind, duration, kind == MediaKind::video ? 1920 : 0, kind == MediaKind::video ? 1080 : 0,
                         kind == MediaKind::video ? 30 : 0);
    a.contentStart = start;
    return a;
}

TEST(LibraryTextTest, RowTooltipsAndSubtitles) {
    struct Case {
        MediaAsset asset;
        std::string description;
        std::string subtitle;
    };
    // Parts without a value are left out: the image has no time and the video with a zero rate has
    // no fps. A video of zero length still says 0:00. Rates keep at most two decimals, so 23.976
    // becomes 23.98 and 30 stays 30. 3725.4 s is 1 h, 2 min and 5 s, and the late video lasts 14 -
    // 10 = 4 s.
    const std::vector<Case> cases = {
        {asset("Beach", MediaKind::video, 12, 1920, 1080, 23.976), "Beach \u00B7 0:12 \u00B7 1920\u00D71080 \u00B7 23.98 fps", "0:12"},
        {asset("Voice", MediaKind::audio, 5, 0, 0, 0), "Voice \u00B7 0:05 \u00B7 Audio", "0:05  \u00B7  Audio"},
        {asset("Harbour", MediaKind::image, 0, 4032, 3024, 0), "Harbour \u00B7 4032\u00D73024", "Photo"},
        {asset("Long", MediaKind::video, 3725.4, 1280, 720, 29.97002997), "Long \u00B7 1:02:05 \u00B7 1280\u00D7720 \u00B7 29.97 fps",
         "1:02:05"},
        {asset("Still video", MediaKind::video, 3, 640, 480, 0), "Still video \u00B7 0:03 \u00B7 640\u00D7480", "0:03"},
        {asset("Even", MediaKind::video, 0, 1920, 1080, 30), "Even \u00B7 0:00 \u00B7 1920\u00D71080 \u00B7 30 fps", "0:00"},
        // Cut with their timestamps kept: the content's length, not the seconds before it.
        {lateAsset("Cut", MediaKind::video, 10, 14), "Cut \u00B7 0:04 \u00B7 1920\u00D71080 \u00B7 30 fps", "0:04"},
        {lateAsset("Song", MediaKind::audio, 0.025, 5.025), "Song \u00B7 0:05 \u00B7 Audio", "0:05  \u00B7  Audio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset.name);
        EXPECT_EQ(LibraryText::assetDescription(c.asset), c.description);
        EXPECT_EQ(LibraryText::assetSubtitle(c.asset), c.subtitle);
    }
}

TEST(LibraryTextTest, RowThumbnailSizes) {
    // The width grows by 0.21 for each point of panel beyond 252 and is held between 64 and 104. A
    // panel of 440 gives 64 + 0.21 × 188 = 103.48, and the upper limit is reached a little after
    // 442.
    const std::vector<std::pair<double, double>> widths = {{100, 64}, {252, 64}, {440, 103.48}, {442, 103.9}, {800, 104}};
    for (const auto& [panel, thumb] : widths) EXPECT_NEAR(LibraryText::rowThumbWidth(panel), thumb, 1e-9) << panel;
    // The height is 9/16 of the width, as a whole number: 104 × 9 / 16 = 58.5 and 64 × 9 / 16 =
    // 36.
    EXPECT_EQ(LibraryText::thumbHeight(104), 59);  // 58.5 rounds away from zero
    EXPECT_EQ(LibraryText::thumbHeight(64), 36);
}

TEST(LibraryTextTest, HoverScrubAsksStepsBeforeTheEnd) {
    struct Case {
        double x, width, duration;
        double fraction, frameTime, previewTime, lineAt;
        double first = 0;  // where the file's content starts
    };
    // Both times stop 0.05 s before the end of the content, or at its start if the content is
    // shorter than that. For 10 s the right edge gives 9.95, and for content from 1.4 to 5.4 it
    // gives 5.35. The frame time moves in sixtieths of the length while the preview time does not:
    // at 33% of 60 s the preview is at 19.8 and the frame at 20.
    const std::vector<Case> cases = {
        {100, 100, 10, 1, 9.95, 9.95, 100},       // right edge of 10 s: both kept inside the content
        {140, 100, 10, 1, 9.95, 9.95, 100},       // beyond it: clamped
        {-5, 100, 10, 0, 0, 0, 0},                // left of it
        {50, 100, 0.03, 0.5, 0, 0, 50},           // 0.03 s: every frame at 0
        {100, 100, 0.03, 1, 0, 0, 100},
        {0.5, 0.5, 10, 0.5, 5, 5, 0.5},           // narrower than 1: divided by 1
        {33, 100, 60, 0.33, 20, 19.8, 33},        // 19.8 s rounds to the 1/60 step at 20 s
        {50, 100, 4, 0.5, 3.4, 3.4, 50, 1.4},     // content from 1.4 s: the file's seconds of it
        {100, 100, 4, 1, 5.35, 5.35, 100, 1.4},
        {-5, 100, 4, 0, 1.4, 1.4, 0, 1.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " of " << c.width << " over " << c.duration);
        // The bounds are a start and an end in the file's own seconds, so the length is added to
        // the start.
        const auto step = LibraryText::scrubStep(c.x, c.width, SourceBounds{c.first, c.first + c.duration});
        EXPECT_NEAR(step.fraction, c.fraction, 1e-9);
        EXPECT_NEAR(step.frameTime, c.frameTime, 1e-9);
        EXPECT_NEAR(step.previewTime, c.previewTime, 1e-9);
        EXPECT_NEAR(step.x, c.lineAt, 1e-9);
    }
}

TEST(LibraryTextTest, FolderHelpAndPlainTooltips) {
    // The flag says that the folder is missing, and its text then leaves the item count out. Only
    // a count of 1 takes the singular, so zero reads "0 items".
    EXPECT_EQ(LibraryText::folderHelp("Shoot", false, 1),
              "Shoot \u00B7 1 item. Double-click to open; it follows the folder on your computer.");
    EXPECT_EQ(LibraryText::folderHelp("Shoot", false, 0),
              "Shoot \u00B7 0 items. Double-click to open; it follows the folder on your computer.");
    EXPECT_EQ(LibraryText::folderHelp("Gone", true, 3), "Gone can't be found. Right-click to locate it.");
    EXPECT_EQ(LibraryText::folderName("/a/b/Shoot"), "Shoot");
    EXPECT_EQ(LibraryText::folderName("/a/b/Shoot/"), "Shoot");
    // Markup in a name is shown as typed: rich text with the markup escaped, or plain text.
    const QString tip = LibraryText::plainToolTip("<b>x</b>.mov");
    EXPECT_TRUE(tip.startsWith("<qt>"));
    EXPECT_TRUE(tip.contains("&lt;b&gt;x&lt;/b&gt;.mov"));
    EXPECT_EQ(LibraryText::plainToolTip("plain & simple"), "plain & simple");
}

// The menus, read as their rows: titles, "-" for dividers, "(off)" after a disabled one.
std::vector<std::string> rows(const QMenu& menu) {
    std::vector<std::string> out;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() && action->text().isEmpty()) out.push_back("-");
        else if (action->isSeparator()) out.push_back("[" + action->text().toStdString() + "]");
        else out.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
    }
    return out;
}

// Returns the first action with exactly this title, or null, so a test can also assert that a row
// exists.
QAction* row(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions())
        if (action->text() == title) return action;
    return nullptr;
}

// The order of the members matters. The library is built inside the temporary folder, so disk
// comes first. Destruction runs backwards, so the editor goes before the library, and the folder
// goes last.
class LibraryMenuTest : public testsupport::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        editor = makeEditor();
        // The editor's edits leave library.project as it was, so tests can compare against it
        // afterwards.
        editor->setProject(library.project);
    }
    // Gives a copy, which stays usable when the project changes. An unknown name gives a
    // default-constructed asset, not a failure.
    MediaAsset named(const std::string& name) const {
        for (const MediaAsset& a : editor->project().assets)
            if (a.name == name) return a;
        return {};
    }

    testsupport::TempFolder disk;
    testsupport::LibraryProject library{disk.path()};
    std::unique_ptr<EditorModel> editor;
};

TEST_F(LibraryMenuTest, AssetMenusFollowTheAssetAndThePicks) {
    struct Case {
        std::string name;
        LibraryMenus::AssetContext context;
        std::vector<std::string> rows;
    };
    // Three assets are picked here, while the contexts below carry their own count of picks, which
    // can include a folder.
    editor->setMediaSelection({library.ids["beach"], library.ids["street"], library.ids["air"]});
    // After the asset, a context says whether it is offline, whether it is picked, how many items
    // are picked, and whether the sequence already matches it. An offline asset gets Locate and
    // loses Reload, and a matching one keeps its Match row but disabled. In the last case Reload
    // counts the 3 picked assets and Delete counts all 4 picks, as a folder is among them.
    const std::vector<Case> cases = {
        {"offline video", {named("beach"), true, false, 1, false},
         {"Locate\u2026", "-", "Add to Timeline", "Match Sequence to Clip", "Show in File Manager", "-", "Delete"}},
        {"matching video", {named("beach"), false, false, 0, true},
         {"Add to Timeline", "Match Sequence to Clip (off)", "Show in File Manager", "Reload from Disk", "-", "Delete"}},
        {"sound", {named("voice"), false, false, 0, false},
         {"Add to Timeline", "Show in File Manager", "Reload from Disk", "-", "Delete"}},
        // Not picked while three others are: this asset alone.
        {"unpicked", {named("harbour"), false, false, 3, false},
         {"Add to Timeline", "Show in File Manager", "Reload from Disk", "-", "Delete"}},
        // Picked among three picked assets and a folder.
        {"picked", {named("beach"), false, true, 4, false},
         {"Add to Timeline", "Match Sequence to Clip", "Show in File Manager", "Reload 3 Items from Disk", "-",
          "Delete 4 Items"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMenu menu;
        LibraryMenus::fillAssetMenu(menu, *editor, c.context);
        EXPECT_EQ(rows(menu), c.rows);
    }
}

TEST_F(LibraryMenuTest, APickedAssetWithAPickedFolderReloadsItselfAndDeletesBoth) {
    const MediaAsset beach = named("beach");
    editor->setMediaSelection({beach.id});
    editor->setFolderSelection({library.shoot});
    QMenu menu;
    // One asset and one folder are picked. Reload concerns the asset alone and stays singular,
    // while Delete counts both.
    LibraryMenus::fillAssetMenu(menu, *editor, {beach, false, true, 2, false});
    EXPECT_TRUE(row(menu, "Reload from Disk"));
    ASSERT_TRUE(row(menu, "Delete 2 Items"));
    // "Delete" alone removes only this asset and the clips that use it, as one undo step.
    QMenu single;
    // Two items are still picked, but this asset is not one of them, so its Delete must leave the
    // picks alone. The asset count drops by exactly one.
    LibraryMenus::fillAssetMenu(single, *editor, {named("voice"), false, false, 2, false});
    row(single, "Delete")->trigger();
    for (const MediaAsset& a : editor->project().assets) EXPECT_NE(a.name, "voice");
    EXPECT_EQ(editor->project().assets.size(), library.project.assets.size() - 1);
}

TEST_F(LibraryMenuTest, FolderMenusForMissingRootsSubFoldersAndPicks) {
    // The tree is built from the project while the sub-folder still exists on disk. The menu
    // filled later must nevertheless drop the Reload and Show rows for it.
    const MediaTree tree(editor->project());
    std::filesystem::remove_all(library.broll);  // a sub-folder gone from disk
    struct Case {
        std::string folder;
        bool picked;
        int count;
        std::vector<std::string> rows;
    };
    // A missing root offers Locate, whereas a missing sub-folder only loses the rows that need it
    // on disk. The count matters only if the folder itself is picked: unpicked with 3 picks
    // elsewhere it says "Delete Folder", and picked among 3 it says "Delete 3 Items".
    const std::vector<Case> cases = {
        {library.gone, false, 0, {"Locate\u2026", "-", "Open", "-", "Delete Folder"}},
        {library.broll, false, 0, {"Open", "-", "Delete Folder"}},
        {library.shoot, false, 3, {"Open", "Reload Folder from Disk", "Show in File Manager", "-", "Delete Folder"}},
        {library.shoot, true, 1, {"Open", "Reload Folder from Disk", "Show in File Manager", "-", "Delete Folder"}},
        {library.shoot, true, 3, {"Open", "Reload Folder from Disk", "Show in File Manager", "-", "Delete 3 Items"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " " + std::to_string(c.count));
        QMenu menu;
        LibraryMenus::fillFolderMenu(menu, *editor, tree, {c.folder, c.picked, c.count}, {});
        EXPECT_EQ(rows(menu), c.rows);
    }
    // "Open" clears the search and the picks, then opens the folder.
    bool cleared = false;
    // Both selections are filled first, so that finding them empty after Open proves that they
    // were cleared.
    editor->setMediaSelection({library.ids["beach"]});
    editor->setIncomingSelection({library.incoming[0]});
    QMenu menu;
    LibraryMenus::fillFolderMenu(menu, *editor, tree, {library.shoot, false, 2}, [&] { cleared = true; });
    row(menu, "Open")->trigger();
    EXPECT_TRUE(cleared);
    EXPECT_EQ(editor->mediaFolder(), library.shoot);
    EXPECT_TRUE(editor->mediaSelection().empty());
    EXPECT_TRUE(editor->incomingSelection().empty());
}

TEST_F(LibraryMenuTest, BackClimbsOneLevelAtATime) {
    const MediaTree tree(editor->project());
    EXPECT_EQ(LibraryMenus::backTooltip(tree, library.drone), "Back to B-roll");
    EXPECT_EQ(LibraryMenus::backTooltip(tree, library.shoot), "Back to Media");
    // A folder the tree does not know leads back to the top level, just as a root folder does.
    EXPECT_EQ(LibraryMenus::backTooltip(tree, "/nowhere/Else"), "Back to Media");
    editor->setMediaFolder(library.drone);
    LibraryMenus::goBack(*editor, tree, library.drone);
    EXPECT_EQ(editor->mediaFolder(), library.broll);
    // The step is taken from the folder passed in, not from the one the editor has open, which is
    // B-roll at this point. Shoot is a root, so the result is the top level, held as an empty
    // optional.
    LibraryMenus::goBack(*editor, tree, library.shoot);
    EXPECT_EQ(editor->mediaFolder(), std::nullopt);
}

TEST_F(LibraryMenuTest, IncomingMenusCancelThePickedArrivalsOrJustThisOne) {
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random(), d = Uuid::random();
    struct Case {
        std::string name;
        UuidSet pickedIncoming;
        Uuid on;
        std::string title;
        std::vector<Uuid> left;
    };
    // A click on a picked arrival cancels all the picked ones, while a click on an unpicked one
    // cancels just that one and leaves the picks waiting. With b and c picked, a click on a leaves
    // b, c and d.
    const std::vector<Case> cases = {
        {"unpicked among two picked", {b, c}, a, "Cancel Import", {b, c, d}},
        {"picked among three", {a, b, c}, a, "Cancel 3 Imports", {d}},
        {"the only picked one", {a}, a, "Cancel Import", {b, c, d}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The full list is put back for each case, since the case before has removed some
        // arrivals. The comparison below also checks that the remaining ones keep their order.
        editor->setIncomingFiles({a, b, c, d});
        editor->setIncomingSelection(test.pickedIncoming);
        editor->setMediaSelection({library.ids["beach"]});  // picked assets play no part
        QMenu menu;
        LibraryMenus::fillIncomingMenu(menu, *editor, test.on);
        ASSERT_EQ(rows(menu), std::vector<std::string>{test.title});
        menu.actions()[0]->trigger();
        EXPECT_EQ(editor->incomingFiles(), test.left);
    }
}

TEST_F(LibraryMenuTest, BackgroundMenuAddsImportsAndSwitchesTheLayout) {
    std::optional<MediaLayout> chosen;
    QMenu menu;
    LibraryMenus::fillBackgroundMenu(menu, *editor, MediaLayout::list, [&](MediaLayout layout) { chosen = layout; });
    // "View as" is a disabled row, not a titled divider. QMenu folds neighbouring separators
    // together by default, so a titled one right after the plain divider could be lost.
    EXPECT_EQ(rows(menu), (std::vector<std::string>{"Add Text", "Add Solid", "Import Media\u2026", "-",
                                                   "View as (off)", "Thumbnails", "List"}));
    EXPECT_TRUE(row(menu, "List")->isChecked());
    EXPECT_FALSE(row(menu, "Thumbnails")->isChecked());
    EXPECT_EQ(row(menu, "Import Media\u2026")->shortcut(), QKeySequence("Ctrl+I"));
    // The choice is reported through the closure, and the test holds it in an optional so that a
    // closure that was never called shows up as empty.
    row(menu, "Thumbnails")->trigger();
    EXPECT_EQ(chosen, MediaLayout::thumbnails);
    const std::size_t clips = editor->project().clips.size();
    row(menu, "Add Text")->trigger();
    EXPECT_EQ(editor->project().clips.size(), clips + 1);

    // Shown, the divider takes its line (a divider next to another is folded away).
    menu.popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Row 3 is the plain divider. Its height is measured only after the menu is on screen, when
    // its rows have been laid out.
    EXPECT_GT(menu.actionGeometry(menu.actions()[3]).height(), 0);
    EXPECT_GT(menu.actionGeometry(row(menu, "View as")).height(), 0);
    EXPECT_FALSE(testsupport::saveScreen(menu, "library-background-menu").empty());
    menu.hide();
}

TEST_F(LibraryMenuTest, DragStringsOfButtonsAndAssets) {
    const MediaAsset street = named("street"), air = named("air"), beach = named("beach");
    // The picks are given in a different order from the expected string, so the test fails if the
    // drag follows the order of picking.
    editor->setMediaSelection({beach.id, air.id, street.id});
    const auto text = [](const std::string& dragString) { return dragMimeData(dragString)->text().toStdString(); };
    EXPECT_EQ(text(dragString(DragPayload::text())), "lumivane:text");
    EXPECT_EQ(text(dragString(DragPayload::solid())), "lumivane:solid");
    // Any of three picked assets carries all three, in the project's order, ids in upper case.
    const std::string all = "lumivane:" + street.id.string() + "," + air.id.string() + "," + beach.id.string();
    EXPECT_EQ(text(editor->assetDragString(beach.id)), all);
    // Everything is turned to upper case and then just the prefix is put back, so the strings are
    // equal only if the ids were in upper case already.
    EXPECT_EQ(all, QString::fromStdString(all).toUpper().replace("LUMIVANE:", "lumivane:").toStdString());
    // An unpicked one carries only itself.
    EXPECT_EQ(text(editor->assetDragString(named("voice").id)), "lumivane:" + named("voice").id.string());
}

}  // namespace
}  // namespace lumivane
