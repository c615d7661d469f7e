// Picking library items with the modifier keys, and deleting picked media and folders as one undo step.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "editor/LibraryTestSupport.h"
#include "editor/MediaTree.h"
#include "editor/ProjectPaths.h"
#include "platform/files/ProjectFile.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;
using LibraryPickTest = LibraryTest;

// Drives pickMedia through a chain of clicks on one editor, so each step starts from the selection
// and anchor the step before it left behind. Reordering or dropping a step changes what the later
// ones must expect.
TEST_F(LibraryPickTest, ClicksWithModifiersPickRunsTogglesAndAnchor) {
    // The setup callback captures this by reference, so assigning it just before a pick decides
    // which modifiers that pick sees. It is declared before the editor and therefore outlives it.
    Qt::KeyboardModifiers held = Qt::NoModifier;
    EditorSetup setup;
    setup.keyboardModifiers = [&] { return held; };
    auto editor = makeEditor({"lumivane"}, std::move(setup));
    int focusReleases = 0;
    editor->releaseTextFocus = [&] { ++focusReleases; };
    // A, B and E are assets, C a folder, D an incoming file: all are picked together.
    const Uuid a = Uuid::random(), b = Uuid::random(), e = Uuid::random(), d = Uuid::random();
    // The order in which the items are shown. A Shift range is cut from this list, and clicked and
    // anchor in the steps below are indices into it, so moving an entry changes the expected
    // results.
    const std::vector<MediaPick> order = {MediaPick::asset(a), MediaPick::asset(b), MediaPick::folder("/C"),
                                          MediaPick::incoming(d), MediaPick::asset(e)};
    // One click and the full state expected after it: the three selections are compared whole, so
    // anything that should have been dropped must be left out here.
    struct Step {
        Qt::KeyboardModifiers held;
        int clicked;
        UuidSet assets;
        std::set<std::string> folders;
        UuidSet incoming;
        int anchor;
    };
    // Traced by index: a click on 1 picks b. Shift on 3 takes 1 to 3, which is b, /C and d. Shift
    // on 0 takes 0 to 1, dropping /C and d. Ctrl on 2 adds /C and moves the anchor there. Shift
    // with Ctrl on 4 takes 2 to 4 and drops a and b, which a merging Ctrl would have kept. Ctrl on
    // 4 then removes e, yet the anchor still moves to 4.
    const std::vector<Step> steps = {
        {Qt::NoModifier, 1, {b}, {}, {}, 1},
        {Qt::ShiftModifier, 3, {b}, {"/C"}, {d}, 1},
        {Qt::ShiftModifier, 0, {a, b}, {}, {}, 1},                       // a range replaces; the anchor stays
        {Qt::ControlModifier, 2, {a, b}, {"/C"}, {}, 2},                 // Ctrl adds and anchors
        {Qt::ShiftModifier | Qt::ControlModifier, 4, {e}, {"/C"}, {d}, 2},  // Shift wins over Ctrl
        {Qt::ControlModifier, 4, {}, {"/C"}, {d}, 4},                    // Ctrl toggles off
    };
    // Starts with something selected on the timeline, so the first pick has to clear it; without
    // this the check for an empty selection in the loop would hold trivially.
    editor->select({Uuid::random()});
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        held = steps[i].held;
        editor->pickMedia(order[static_cast<std::size_t>(steps[i].clicked)], order);
        EXPECT_EQ(editor->mediaSelection(), steps[i].assets);
        EXPECT_EQ(editor->folderSelection(), steps[i].folders);
        EXPECT_EQ(editor->incomingSelection(), steps[i].incoming);
        EXPECT_EQ(editor->mediaAnchor, order[static_cast<std::size_t>(steps[i].anchor)]);
        EXPECT_TRUE(editor->selection().empty());
    }
    // One release for each pick, whichever modifier was held: six steps, six releases. The count
    // is read before the picks below add to it.
    EXPECT_EQ(focusReleases, static_cast<int>(steps.size()));

    // Shift without a usable anchor (none yet, or one no longer shown) acts as a click, or as Ctrl.
    for (bool withCtrl : {false, true}) {
        SCOPED_TRACE(withCtrl);
        // A random id that does not occur in order, so no range can be cut from it. With a picked
        // and b clicked, Shift alone leaves just b, while Shift with Ctrl leaves a and b; in both
        // cases b becomes the new anchor.
        editor->mediaAnchor = MediaPick::asset(Uuid::random());
        editor->setMediaSelection({a});
        held = Qt::ShiftModifier | (withCtrl ? Qt::ControlModifier : Qt::NoModifier);
        editor->pickMedia(MediaPick::asset(b), order);
        EXPECT_EQ(editor->mediaSelection(), (withCtrl ? UuidSet{a, b} : UuidSet{b}));
        EXPECT_EQ(editor->mediaAnchor, MediaPick::asset(b));
    }
}

// A followed folder /Work/Shoot with interview.mp4, B-roll/street.mp4 and B-roll/Drone/air.mp4, and a loose
// file; only the project, no files.
struct ShootProject {
    // The base project supplies the video track that clips() puts its clips on; its own clips are
    // removed in the constructor.
    Project project = projectWithClip(1);
    MediaAsset interview = assetAt("/Work/Shoot/interview.mp4");
    MediaAsset street = assetAt("/Work/Shoot/B-roll/street.mp4");
    MediaAsset air = assetAt("/Work/Shoot/B-roll/Drone/air.mp4");
    // Lies outside /Work/Shoot, so following that folder does not cover it. The tests use it as
    // the counterpart to the three files inside.
    MediaAsset loose = assetAt("/Elsewhere/loose.mp4");
    MediaFolder shoot;

    ShootProject() {
        // Starts without clips, so the clip counts in the tests come from clips() alone.
        project.clips = {};
        shoot.id = Uuid::random();
        shoot.path = "/Work/Shoot";
        project.folders = SharedList<MediaFolder>{shoot};
        project.assets = {interview, street, air, loose};
    }
    // Adds count clips of one asset to the first video track. With linked set, all clips of a
    // single call share one link id; otherwise they carry none.
    void clips(const MediaAsset& asset, int count, bool linked) {
        const std::optional<Uuid> link = linked ? std::optional<Uuid>(Uuid::random()) : std::nullopt;
        for (int i = 0; i < count; ++i) {
            // The position grows with the number of clips already there: 0 for the first, 10 for
            // the second, 20 for the third, so repeated calls do not stack clips on one spot.
            Clip c = clipOn(project.videoTracks[0].id, 10.0 * project.clips.size(), 5, asset.id);
            c.linkID = link;
            project.clips.push_back(c);
        }
    }
};

// Compares the alert's texts word for word, then checks that cancelling leaves project, selections
// and undo history alone.
TEST_F(LibraryPickTest, TheConfirmationNamesWhatGoesAndCancelChangesNothing) {
    const std::string closing = " and will be deleted too. The files stay on your computer, and Undo brings everything back.";
    struct Case {
        const char* name;
        // The cases hold functions instead of ids because each loop pass builds its own
        // ShootProject, and the ids must come from that one.
        std::function<void(ShootProject&)> clips;
        std::function<UuidSet(const ShootProject&)> assets;
        std::set<std::string> folders;
        std::string message;
        std::string informative;
    };
    // Two linked clips count as one, three unlinked ones as three. In the third case interview,
    // loose and the folder B-roll make 3 items: the files inside B-roll are not counted on their
    // own. In the fourth, interview lies inside the picked folder Shoot, so the message names the
    // folder alone instead of saying 2 items.
    const std::vector<Case> cases = {
        {"linked pair", [](ShootProject& s) { s.clips(s.interview, 2, true); },
         [](const ShootProject& s) { return UuidSet{s.interview.id}; }, {},
         "Delete \u201Cinterview\u201D?", "1 clip on the timeline uses it" + closing},
        {"three clips", [](ShootProject& s) { s.clips(s.interview, 3, false); },
         [](const ShootProject& s) { return UuidSet{s.interview.id}; }, {},
         "Delete \u201Cinterview\u201D?", "3 clips on the timeline use it" + closing},
        {"two assets and a folder", [](ShootProject& s) { s.clips(s.loose, 1, false); },
         [](const ShootProject& s) { return UuidSet{s.interview.id, s.loose.id}; }, {"/Work/Shoot/B-roll"},
         "Delete 3 items?", "1 clip on the timeline uses them" + closing},
        {"folder with its own file", [](ShootProject& s) { s.clips(s.interview, 1, false); },
         [](const ShootProject& s) { return UuidSet{s.interview.id}; }, {"/Work/Shoot"},
         "Delete the folder \u201CShoot\u201D?", "1 clip on the timeline uses it" + closing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = makeEditor();
        ShootProject shoot;
        c.clips(shoot);
        editor->setProject(shoot.project);
        editor->setMediaSelection(c.assets(shoot));
        editor->setFolderSelection(c.folders);
        // The dialogs object is shared by all passes of the loop, so alerts from the previous case
        // must go before the count of one can be checked.
        dialogs->alerts.clear();
        editor->deleteSelection(false);
        ASSERT_EQ(dialogs->alerts.size(), 1u);
        EXPECT_EQ(dialogs->alerts[0].messageText, c.message);
        EXPECT_EQ(dialogs->alerts[0].informativeText, c.informative);
        ASSERT_EQ(dialogs->alerts[0].buttons.size(), 2u);
        // The order matters as well as the titles: the tests that confirm a deletion answer with
        // firstButtonReturn, which has to mean Delete.
        EXPECT_EQ(dialogs->alerts[0].buttons[0].title, "Delete");
        EXPECT_EQ(dialogs->alerts[0].buttons[1].title, "Cancel");
        // Answered with Cancel.
        EXPECT_EQ(editor->project(), shoot.project);
        EXPECT_FALSE(editor->canUndo());
        EXPECT_EQ(editor->mediaSelection(), c.assets(shoot));
        EXPECT_EQ(editor->folderSelection(), c.folders);
    }
}

// Calls removeAssets directly on a project copy, without an editor or dialog, to check which paths
// land in the hidden list.
TEST_F(LibraryPickTest, RemovalHidesPickedSubFoldersAndFilesInsideFollowedFoldersOnly) {
    struct Case {
        const char* name;
        std::set<std::string> folders;
        std::function<UuidSet(const ShootProject&)> picked;
        std::vector<std::string> hidden;
        bool shootStays;
    };
    // A followed folder is dropped from the folder list, so nothing needs hiding. A sub-folder is
    // hidden by one entry, its own path, not by one entry for each file. Of street and loose only
    // street is hidden, since loose is in no followed folder.
    const std::vector<Case> cases = {
        {"followed folder", {"/Work/Shoot"}, [](const ShootProject&) { return UuidSet{}; }, {}, false},
        {"sub-folder", {"/Work/Shoot/B-roll"}, [](const ShootProject&) { return UuidSet{}; },
         {"/Work/Shoot/B-roll"}, true},
        {"file in the folder and a loose file", {},
         [](const ShootProject& s) { return UuidSet{s.street.id, s.loose.id}; }, {"/Work/Shoot/B-roll/street.mp4"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShootProject shoot;
        shoot.clips(shoot.street, 1, false);
        Project p = shoot.project;
        const UuidSet picked = c.picked(shoot);
        // removeAssets takes both sets: picked holds what was chosen by itself, removed also the
        // assets that go along with a picked folder. Passing the same set twice would lose the
        // difference between a file to hide and one covered by its folder.
        UuidSet removed = picked;
        for (const std::string& folder : c.folders)
            for (const MediaAsset& a : MediaTree(p).assetsUnder(folder, p.assets)) removed.insert(a.id);
        EditorModel::removeAssets(p, c.folders, picked, removed, {});
        // The hidden list is optional; an absent one counts as empty here, so the test does not
        // depend on which of the two removeAssets leaves.
        EXPECT_EQ(p.hiddenMedia ? p.hiddenMedia->values() : std::vector<std::string>{}, c.hidden);
        EXPECT_EQ(p.folders.has_value() && !p.folders->empty(), c.shootStays);
        for (const MediaAsset& a : p.assets) EXPECT_FALSE(removed.count(a.id)) << a.name;
        // The one clip uses street, which goes in all three cases, so its clip has to go with it.
        EXPECT_EQ(p.clips.size(), removed.count(shoot.street.id) ? 0u : 1u);
    }
}

TEST_F(LibraryPickTest, DeletingAFolderIsOneUndoStepAndItsHiddenFileStaysOutOfTheLibrary) {
    auto editor = makeLibraryEditor();
    const fs::path shoot = home / "Shoot";
    follow(*editor, shoot, {"interview.mp4", "B-roll/street.mp4", "B-roll/Drone/air.mp4"});
    // Taken as a copy, because id and path are still needed after the asset has left the project.
    const MediaAsset air = *assetNamed(*editor, "air");
    addClipOf(*editor, air, 1);
    // Selects the clip that is about to vanish, so the later check for an empty selection shows
    // that no id of a deleted clip is left selected.
    editor->select({editor->project().clips[0].id});
    const Project before = editor->project();
    const std::string drone = (shoot / "B-roll/Drone").string();
    // The library both shows and has picked the folder being deleted, which forces it to find
    // another folder to show.
    editor->setMediaFolder(drone);
    editor->setFolderSelection({drone});

    // Scripts the answer before the call, since deleteSelection asks while it runs; the first
    // button is Delete.
    dialogs->responses = {LumivaneAlert::firstButtonReturn};
    editor->deleteSelection(false);
    EXPECT_FALSE(assetNamed(*editor, "air"));
    EXPECT_TRUE(editor->project().clips.empty());
    // The folder was picked, not the file, yet the path of the file inside it must count as
    // hidden.
    EXPECT_TRUE(isHidden(editor->project(), air.path));
    EXPECT_TRUE(editor->folderSelection().empty());
    EXPECT_TRUE(editor->mediaSelection().empty());
    EXPECT_TRUE(editor->selection().empty());
    // The library showed the deleted folder: it falls back to the nearest folder that still holds media.
    EXPECT_EQ(editor->mediaFolder(), (shoot / "B-roll").string());

    // One undo step brings back folder, asset, clip and the hidden list as it was; Redo removes them
    // again and hides the folder again.
    const Project after = editor->project();
    // The state is compared field by field with the copy taken before the deletion; a single undo
    // has to restore all four.
    editor->undo();
    EXPECT_EQ(editor->project().assets, before.assets);
    EXPECT_EQ(editor->project().clips, before.clips);
    EXPECT_EQ(editor->project().folders, before.folders);
    EXPECT_EQ(editor->project().hiddenMedia, before.hiddenMedia);
    editor->redo();
    EXPECT_EQ(editor->project().assets, after.assets);
    EXPECT_EQ(editor->project().hiddenMedia, after.hiddenMedia);

    // Folder following does not bring the hidden file back.
    activate(*editor);
    // Street lies one level above the hidden folder and must survive the same pass, which shows
    // that hiding Drone does not spread to B-roll.
    EXPECT_FALSE(assetNamed(*editor, "air"));
    EXPECT_TRUE(assetNamed(*editor, "street"));
}

// Undo has to take back exactly the hidden entry its own deletion added. An entry left behind
// would keep new files in B-roll out of the library, and one too many removed would bring the
// skipped file back.
TEST_F(LibraryPickTest, ASubFolderBroughtBackByUndoIsFollowedAgain) {
    auto editor = makeLibraryEditor();
    const fs::path shoot = home / "Shoot";
    follow(*editor, shoot, {"interview.mp4", "skipped.mp4", "B-roll/street.mp4"});
    const std::string broll = (shoot / "B-roll").string();
    const std::string skipped = (shoot / "skipped.mp4").string();
    // A file hidden before, by a deletion of its own that the history no longer holds.
    editor->deletePickedMedia({assetNamed(*editor, "skipped")->id}, {});
    // With the history emptied, the undo below can reach just the B-roll deletion, and skipped
    // being hidden is part of the state it must return to.
    editor->clearHistory();
    ASSERT_TRUE(isHidden(editor->project(), skipped));

    editor->deletePickedMedia({}, {broll});
    EXPECT_FALSE(assetNamed(*editor, "street"));
    EXPECT_TRUE(isHidden(editor->project(), broll));
    // Both halves count: B-roll leaves the hidden list while skipped stays on it. Clearing the
    // whole list would pass the first check and fail the second.
    editor->undo();
    EXPECT_TRUE(assetNamed(*editor, "street"));
    EXPECT_FALSE(isHidden(editor->project(), broll));
    EXPECT_TRUE(isHidden(editor->project(), skipped));
    editor->redo();
    EXPECT_FALSE(assetNamed(*editor, "street"));
    EXPECT_TRUE(isHidden(editor->project(), broll));
    // Leaves the deletion undone, so the files copied in next meet a B-roll that should be
    // followed again.
    editor->undo();

    // Files copied in after the undo: the one in B-roll is imported like the one beside it in Shoot.
    place("one.mp4", shoot / "B-roll/new.mp4");
    // Sits directly in Shoot and was never affected by the deletion. If it is missing too, the
    // folder pass itself failed and not the return of B-roll.
    place("one.mp4", shoot / "control.mp4");
    activate(*editor);
    EXPECT_TRUE(assetNamed(*editor, "control"));
    EXPECT_TRUE(assetNamed(*editor, "new"));
    EXPECT_FALSE(assetNamed(*editor, "skipped"));

    const fs::path document = home / "Shoot.lumi";
    ASSERT_TRUE(editor->saveTo(document).ok());
    const auto saved = readProjectFile(document);
    ASSERT_TRUE(saved.ok());
    // The saved list must hold skipped and nothing else, so a leftover B-roll entry cannot return
    // when the project is opened again.
    EXPECT_EQ(saved.value().hiddenMedia, (SharedList<std::string>{skipped}));
}

// Deletes b, imports the same file again under a new id, then undoes the deletion. Old and new
// item share one path, and a plain restore would leave both in the library.
TEST_F(LibraryPickTest, UndoOfADeletionKeepsOneItemOfAFileImportedAgain) {
    // Every way a person or an agent names a file to import.
    const struct {
        const char* way;
        // Gives each way its own directory below home, so the second pass does not meet the files
        // and the saved project of the first.
        const char* folder;
        std::function<void(ScriptedDialogs&, EditorModel&, const fs::path&)> reimport;
    } cases[] = {
        {"the import panel (Ctrl+I)", "panel",
         [](ScriptedDialogs& dialogs, EditorModel& e, const fs::path& file) {
             // The panel's answer must be in place before showImportPanel asks for it.
             dialogs.importAnswer = {file};
             e.showImportPanel();
             // The import finishes in the background, so this waits for imports and tasks to run
             // out. A failed ASSERT inside the lambda leaves only the lambda; the check for b
             // after the call is what stops the test.
             ASSERT_TRUE(runUntil([&] { return e.importCount() == 0 && e.tasks().running() == 0; }, 60000));
         }},
        {"by its path, as the tool server imports", "path", [](ScriptedDialogs&, EditorModel& e, const fs::path& file) {
             import(e, {file}, false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        auto editor = makeLibraryEditor();
        const fs::path shoot = home / c.folder / "Shoot";
        follow(*editor, shoot, {"a.mp4", "b.mp4"});
        // A copy, since its id and path serve as the reference after the item is deleted and
        // imported again.
        const MediaAsset old = *assetNamed(*editor, "b");
        addClipOf(*editor, old, 1);
        dialogs->responses = {LumivaneAlert::firstButtonReturn};
        editor->deletePickedMedia({old.id}, {});
        ASSERT_FALSE(assetNamed(*editor, "b"));

        c.reimport(*dialogs, *editor, old.path);
        ASSERT_TRUE(assetNamed(*editor, "b"));
        const MediaAsset fresh = *assetNamed(*editor, "b");
        // The rest of the test tells the restored item from the imported one by id, so equal ids
        // would make it meaningless.
        ASSERT_NE(fresh.id, old.id);

        // The items of b's file, by id.
        auto itemsOfB = [&] {
            // A vector, so a second item of the same file shows up as a second entry and fails the
            // comparison.
            std::vector<Uuid> ids;
            for (const MediaAsset& asset : editor->project().assets)
                if (asset.path == old.path) ids.push_back(asset.id);
            return ids;
        };
        // One undo reaches the deletion even though the import came later. The old item returns
        // because the restored clip refers to its id, and the fresh one gives way.
        editor->undo();
        EXPECT_EQ(itemsOfB(), std::vector<Uuid>{old.id}) << "the restored item, with its clip";
        ASSERT_EQ(editor->project().clips.size(), 1u);
        EXPECT_EQ(editor->project().clips[0].assetID, old.id);
        // The two are a and the restored b.
        EXPECT_EQ(editor->project().assets.size(), 2u);
        editor->redo();
        // Redo removes the old item and its clip but puts the fresh one back, since the file had
        // been imported again before the undo. For the same reason its path must not be hidden
        // afterwards.
        EXPECT_EQ(itemsOfB(), std::vector<Uuid>{fresh.id}) << "the redo mirrors the undo";
        EXPECT_TRUE(editor->project().clips.empty());
        EXPECT_FALSE(isHidden(editor->project(), old.path));
        editor->undo();
        EXPECT_EQ(itemsOfB(), std::vector<Uuid>{old.id});

        // Folder following adds no second item, and the saved project holds one.
        activate(*editor);
        // The file is still in the followed folder, so this pass has to recognise it by the
        // restored item and not import it anew.
        EXPECT_EQ(itemsOfB(), std::vector<Uuid>{old.id});
        const fs::path document = home / c.folder / "Shoot.lumi";
        ASSERT_TRUE(editor->saveTo(document).ok());
        const auto saved = readProjectFile(document);
        ASSERT_TRUE(saved.ok());
        EXPECT_EQ(std::count_if(saved.value().assets.begin(), saved.value().assets.end(),
                                [&](const MediaAsset& a) { return a.path == old.path; }),
                  1);
    }
}

// Deleting a folder that holds no media asks nothing and leaves no undo step, but it still changes
// the project and so must mark it dirty.
TEST_F(LibraryPickTest, FoldersWithoutMediaGoAtOnceWithoutAnUndoStep) {
    auto editor = makeEditor();
    ShootProject shoot;
    MediaFolder empty;
    empty.id = Uuid::random();
    empty.path = "/Work/Empty";
    shoot.project.folders->push_back(empty);
    editor->setProject(shoot.project);
    // setProject and the setup may leave either state; resetting it here ties the later dirty
    // check to deleteFolder.
    editor->setIsDirty(false);
    // Picks two folders and deletes one, so the result shows that only the deleted path leaves the
    // selection.
    editor->setFolderSelection({"/Work/Empty", "/Work/Shoot/B-roll"});
    editor->deleteFolder("/Work/Empty");
    EXPECT_TRUE(dialogs->alerts.empty());
    EXPECT_EQ(editor->project().folders->size(), 1u);
    EXPECT_EQ(editor->project().assets.size(), 4u);
    EXPECT_FALSE(editor->canUndo());
    EXPECT_TRUE(editor->isDirty());
    EXPECT_EQ(editor->folderSelection(), std::set<std::string>{"/Work/Shoot/B-roll"});

    // Nothing picked and no folder: nothing at all.
    editor->setIsDirty(false);
    editor->deletePickedMedia({}, {});
    // An empty request must not mark the project as changed, which would otherwise ask for a save
    // with nothing to save.
    EXPECT_FALSE(editor->isDirty());
}

// Has an incoming file and a library asset picked together. The first delete handles the incoming
// file and stops there; the asset takes a second call.
TEST_F(LibraryPickTest, DeleteCancelsPickedIncomingFilesBeforeAnythingElse) {
    auto editor = makeEditor();
    ShootProject shoot;
    // Puts loose on the timeline, so the second delete has a clip to remove along with the asset.
    shoot.clips(shoot.loose, 1, false);
    editor->setProject(shoot.project);
    const Uuid incoming = Uuid::random();
    editor->setIncomingFiles({incoming});
    editor->setIncomingSelection({incoming});
    editor->setMediaSelection({shoot.loose.id});
    editor->deleteSelection(false);
    EXPECT_TRUE(editor->incomingFiles().empty());
    // All four assets are still there, loose included, although it was picked during the first
    // call.
    EXPECT_EQ(editor->project().assets.size(), 4u);
    // Then the picked media, without touching the timeline's own selection's clips first.
    dialogs->responses = {LumivaneAlert::firstButtonReturn};
    editor->deleteSelection(false);
    // Four less loose leaves three; its clip goes in the same call.
    EXPECT_EQ(editor->project().assets.size(), 3u);
    EXPECT_TRUE(editor->project().clips.empty());
    EXPECT_TRUE(editor->mediaSelection().empty());
}

}  // namespace
}  // namespace lumivane::testsupport
