// Opening a project's media, the disk check on activation, and Reload from Disk.
#include <filesystem>
#include <functional>

#include "editor/LibraryTestSupport.h"
#include "playback/PlaybackEngine.h"
#include "platform/files/FileBookmark.h"
#include "platform/files/ProjectFile.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;
using LibraryReloadTest = LibraryTest;

TEST_F(LibraryReloadTest, AFileReplacedByAShorterOneShortensItsClipInOneUndoStep) {
    auto editor = makeLibraryEditor();
    const fs::path take = place("two.mp4", home / "take.mp4");
    const MediaAsset asset = import(*editor, {take}, false).at(0);
    ASSERT_NEAR(asset.endSecond, 2, 0.1);
    addClipOf(*editor, asset, asset.endSecond);
    const std::size_t steps = editor->history().undoStack().size();

    // The same bytes under a new date: reloaded, nothing written, no undo step.
    fs::last_write_time(take, fs::last_write_time(take) + std::chrono::seconds(5));
    editor->setIsDirty(false);
    activate(*editor);
    EXPECT_FALSE(editor->checkingDisk);
    EXPECT_EQ(editor->history().undoStack().size(), steps);
    EXPECT_FALSE(editor->isDirty());
    EXPECT_TRUE(editor->media().changedFiles(editor->project().assets.values()).empty());

    fs::copy_file(fixture("one.mp4"), take, fs::copy_options::overwrite_existing);
    activate(*editor);
    const MediaAsset* reloaded = assetNamed(*editor, "take");
    ASSERT_TRUE(reloaded);
    EXPECT_NEAR(reloaded->endSecond, 1, 0.1);
    EXPECT_NEAR(clipLength(*editor, asset.id), reloaded->endSecond, 0.01);
    EXPECT_EQ(editor->history().undoStack().size(), steps + 1);
    EXPECT_TRUE(editor->isDirty());

    // Undo gives the clip its length back; the asset keeps what the file holds now.
    editor->undo();
    EXPECT_EQ(clipLength(*editor, asset.id), asset.endSecond);
    EXPECT_NEAR(assetNamed(*editor, "take")->endSecond, 1, 0.1);
}

TEST_F(LibraryReloadTest, AFileThatNoLongerReadsShowsAsMissingAndIsNotTriedAgainUntilItChanges) {
    auto editor = makeLibraryEditor();
    editor->media().conversion.ffmpegCandidates = {};
    const fs::path take = place("two.mp4", home / "take.mp4");
    const MediaAsset asset = import(*editor, {take}, false).at(0);
    const Project before = editor->project();

    putFile(take, std::string(4096, 'x'));
    activate(*editor);
    EXPECT_EQ(editor->project(), before);
    EXPECT_TRUE(editor->media().isMissing(asset));
    EXPECT_FALSE(editor->importError());
    EXPECT_FALSE(editor->canUndo());
    EXPECT_TRUE(editor->media().changedFiles({asset}).empty());

    // Once it reads again, the next activation brings it back.
    fs::copy_file(fixture("one.mp4"), take, fs::copy_options::overwrite_existing);
    activate(*editor);
    EXPECT_FALSE(editor->media().isMissing(asset));
    EXPECT_NEAR(assetNamed(*editor, "take")->endSecond, 1, 0.1);
}

// Mended: a file changed while the project was closed went unnoticed (its clip ran on past the file's
// end into black), as only a stamp taken at opening could differ. The opening holds what the project
// recorded of each file against the file as it is, and reloads what changed as the disk check does.
TEST_F(LibraryReloadTest, AFileChangedWhileTheProjectWasClosedIsReloadedWhenItOpens) {
    enum class Change { none, overwrittenShorter, renamedOverAlike };
    struct Case {
        const char* name;
        Change change;
        bool sameEditor;  // opened again by the editor that saved it, its store still holding the files
    };
    const Case cases[] = {
        {"untouched", Change::none, false},
        {"overwritten in place by a shorter file", Change::overwrittenShorter, false},
        {"overwritten in place, opened again in the same run", Change::overwrittenShorter, true},
        {"another file alike renamed over it", Change::renamedOverAlike, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = home / c.name;
        auto saver = makeLibraryEditor();
        const std::vector<MediaAsset> assets =
            import(*saver, {place("two.mp4", folder / "a.mp4"), place("two.mp4", folder / "c.mp4")}, false);
        ASSERT_EQ(assets.size(), 2u);
        const MediaAsset& a = assets[0];
        const MediaAsset& c3 = assets[1];
        saver->commit([&](Project& p) {
            p.clips.push_back(clipOn(p.videoTracks[0].id, 0, 2, a.id));
            p.clips.push_back(clipOn(p.videoTracks[0].id, 2, 2, c3.id));
        });
        const fs::path file = folder / "Project.lumi";
        ASSERT_TRUE(writeProjectFile(file, saver->project(), SavedDocument::Style::document));
        const MediaAsset savedC = *assetNamed(*saver, "c");
        saver->setIsDirty(false);

        const fs::path target = folder / "c.mp4";
        if (c.change == Change::overwrittenShorter) {
            fs::copy_file(fixture("one.mp4"), target, fs::copy_options::overwrite_existing);
        } else if (c.change == Change::renamedOverAlike) {
            place("two.mp4", folder / "c-new.mp4");
            fs::rename(folder / "c-new.mp4", target);
        }
        if (!c.sameEditor) saver.reset();
        std::unique_ptr<EditorModel> fresh = c.sameEditor ? nullptr : makeLibraryEditor();
        EditorModel& editor = c.sameEditor ? *saver : *fresh;
        editor.open(file);
        ASSERT_TRUE(runUntil([&] { return editor.tasks().running() == 0 && editor.fileURL() == file; }, 60000));

        const MediaAsset* c4 = assetNamed(editor, "c");
        ASSERT_TRUE(c4);
        EXPECT_TRUE(dialogs->alerts.empty());
        if (c.change == Change::overwrittenShorter) {
            EXPECT_NEAR(c4->endSecond, 1, 0.1);
            EXPECT_NEAR(clipLength(editor, c3.id), c4->endSecond, 0.01) << "the clip ends where the file ends now";
            EXPECT_EQ(clipLength(editor, a.id), 2);
            EXPECT_EQ(editor.history().undoStack().size(), 1u) << "the fit is one undo step";
            EXPECT_TRUE(editor.isDirty());
            editor.undo();
            EXPECT_EQ(clipLength(editor, c3.id), 2);
            continue;
        }
        EXPECT_EQ(c4->endSecond, c3.endSecond);
        EXPECT_EQ(editor.history().undoStack().size(), 0u);
        EXPECT_FALSE(editor.isDirty());
        if (c.change == Change::renamedOverAlike) {
            // The bookmark follows the file that stands there now, not the one that was renamed over.
            ASSERT_TRUE(c4->bookmark);
            const auto mark = FileBookmark::read(*c4->bookmark);
            ASSERT_TRUE(mark);
            EXPECT_TRUE(mark->isAt(target.string()));
            EXPECT_NE(c4->bookmark, savedC.bookmark);
        } else {
            EXPECT_EQ(c4->bookmark, savedC.bookmark);
        }
    }
}

TEST_F(LibraryReloadTest, OneDiskCheckAtATimeAndFolderReloadsReachSubFolders) {
    auto editor = makeLibraryEditor();
    const fs::path shoot = home / "Shoot";
    place("two.mp4", shoot / "B-roll/deep.mp4");
    place("two.mp4", shoot / "top.mp4");
    import(*editor, {shoot}, false);

    fs::copy_file(fixture("one.mp4"), shoot / "top.mp4", fs::copy_options::overwrite_existing);
    editor->applicationDidBecomeActive();
    EXPECT_TRUE(editor->checkingDisk);
    const std::size_t started = editor->tasks().running();
    editor->applicationDidBecomeActive();  // a second activation starts folder following alone
    EXPECT_EQ(editor->tasks().running(), started + 1);
    ASSERT_TRUE(runUntil([&] { return editor->tasks().running() == 0; }, 60000));
    EXPECT_FALSE(editor->checkingDisk);
    EXPECT_NEAR(assetNamed(*editor, "top")->endSecond, 1, 0.1);

    // "Reload Folder from Disk" on the followed folder reads its sub-folders' files as well.
    fs::copy_file(fixture("one.mp4"), shoot / "B-roll/deep.mp4", fs::copy_options::overwrite_existing);
    run(*editor, editor->reloadFolderFromDisk(shoot.string()));
    EXPECT_NEAR(assetNamed(*editor, "deep")->endSecond, 1, 0.1);

    EXPECT_TRUE(editor->scrubFramesReady({}));
    EXPECT_FALSE(editor->scrubFramesReady({assetNamed(*editor, "deep")->id}));
}

TEST_F(LibraryReloadTest, OpeningAProjectReportsItsMissingMediaANewDocumentDoesNot) {
    Project p;
    p.assets = {assetAt((home / "gone.mov").string())};
    ASSERT_TRUE(writeProjectFile(home / "Missing.lumi", p, SavedDocument::Style::document));
    auto editor = makeLibraryEditor();
    editor->open(home / "Missing.lumi");
    ASSERT_TRUE(runUntil([&] { return !dialogs->alerts.empty(); }, 60000));
    EXPECT_EQ(dialogs->alerts[0].messageText, "1 media file is missing");

    dialogs->alerts.clear();
    editor->load(p, std::nullopt, false);
    runUntil([&] { return editor->tasks().running() == 0; });
    EXPECT_TRUE(dialogs->alerts.empty());
}

// The viewer may be showing a frame of a file that is read again: re-importing or reloading ends the
// source preview and gives the viewer back to the timeline, also when nothing was read.
TEST_F(LibraryReloadTest, ReadingFilesAgainEndsTheSourcePreview) {
    struct Case {
        const char* name;
        std::function<MainTask<void>(EditorModel&, const Uuid&)> read;
    };
    const std::vector<Case> cases = {
        {"reload", [](EditorModel& e, const Uuid& id) { return e.reloadFromDisk({id}); }},
        {"re-import", [](EditorModel& e, const Uuid& id) { return e.reimportAssets({id}); }},
        {"re-import of an asset that is gone", [](EditorModel& e, const Uuid&) { return e.reimportAssets({Uuid::random()}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = makeLibraryEditor();
        const MediaAsset asset = import(*editor, {place("two.mp4", home / c.name / "take.mp4")}, false).at(0);
        addClipOf(*editor, asset, 2);
        ASSERT_TRUE(runUntil([&] { return editor->scrubFramesReady({asset.id}) && editor->engine().duration() > 0; }, 60000));

        // The tile's frame, drawn by the engine in place of the timeline's.
        SourcePreviewState& preview = editor->sourcePreview();
        preview.show(asset, editor->media(), 1);
        ASSERT_TRUE(preview.drawing);
        ASSERT_TRUE(preview.current());

        run(*editor, c.read(*editor, asset.id));
        EXPECT_FALSE(preview.current());
        EXPECT_FALSE(preview.drawing);
    }
}

}  // namespace
}  // namespace lumivane::testsupport
