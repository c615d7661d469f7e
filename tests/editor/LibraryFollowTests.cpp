// Folder following: what happens on disk to followed folders and imported files reaches the library
// when the application becomes active.
#include <filesystem>

#include "editor/LibraryTestSupport.h"
#include "editor/MediaTree.h"
#include "platform/files/FileBookmark.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;
using LibraryFollowTest = LibraryTest;

TEST_F(LibraryFollowTest, RenamedAndMovedFilesAndFoldersAreFollowed) {
    auto editor = makeLibraryEditor();
    const fs::path shoot = home / "Shoot";
    place("one.mp4", shoot / "interview.mp4");
    place("one.mp4", shoot / "B-roll/street.mp4");
    place("one.mp4", shoot / "B-roll/named.mp4");
    place("one.mp4", home / "Loose/a.mp4");
    import(*editor, {shoot, home / "Loose/a.mp4"}, false);
    const MediaAsset street = *assetNamed(*editor, "street");
    addClipOf(*editor, street, 1);
    Project renamed = editor->project();
    renamed.assets.editFirst([](const MediaAsset& a) { return a.name == "named"; })->name = "My take";
    editor->setProject(renamed);

    fs::rename(shoot / "B-roll/street.mp4", shoot / "B-roll/street-2.mp4");
    fs::rename(shoot / "B-roll/named.mp4", shoot / "B-roll/named-2.mp4");
    fs::create_directories(home / "Loose/Selects");
    fs::rename(home / "Loose/a.mp4", home / "Loose/Selects/a.mp4");
    activate(*editor);

    // The file's own name follows it, a name the person gave stays; the asset and its clip are the same.
    const MediaAsset* followed = assetNamed(*editor, "street-2");
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->id, street.id);
    EXPECT_EQ(followed->path, (shoot / "B-roll/street-2.mp4").string());
    EXPECT_EQ(FileBookmark::read(*followed->bookmark)->lastPath, followed->path);
    EXPECT_EQ(clipLength(*editor, street.id), 1);
    ASSERT_TRUE(assetNamed(*editor, "My take"));
    EXPECT_EQ(assetNamed(*editor, "My take")->path, (shoot / "B-roll/named-2.mp4").string());
    // A file imported alone is followed by its bookmark too.
    EXPECT_EQ(assetNamed(*editor, "a")->path, (home / "Loose/Selects/a.mp4").string());
    EXPECT_EQ(editor->project().assets.size(), 4u);
    EXPECT_TRUE(editor->missingAssets().empty());

    // A followed folder given another name: every path below it follows, and the library, showing a
    // folder inside the old one, goes back to the top level.
    editor->setMediaFolder((shoot / "B-roll").string());
    fs::rename(shoot, home / "Shoot Moved");
    activate(*editor);
    ASSERT_TRUE(editor->project().folders);
    EXPECT_EQ((*editor->project().folders)[0].path, (home / "Shoot Moved").string());
    EXPECT_EQ(assetNamed(*editor, "interview")->path, (home / "Shoot Moved/interview.mp4").string());
    EXPECT_EQ(assetNamed(*editor, "street-2")->path, (home / "Shoot Moved/B-roll/street-2.mp4").string());
    EXPECT_FALSE(editor->mediaFolder());
    EXPECT_TRUE(editor->missingAssets().empty());
    EXPECT_FALSE(editor->canRedo());
}

TEST_F(LibraryFollowTest, FilesGoneToTheTrashLeaveTheLibraryUnlessAClipUsesThem) {
    auto editor = makeLibraryEditor();
    const fs::path shoot = home / "Shoot";
    place("one.mp4", shoot / "unused.mp4");
    place("one.mp4", shoot / "used.mp4");
    place("one.mp4", shoot / "kept.mp4");
    import(*editor, {shoot}, false);
    const MediaAsset unused = *assetNamed(*editor, "unused");
    const MediaAsset used = *assetNamed(*editor, "used");
    addClipOf(*editor, used, 1);  // an undo step whose project still has the unused file
    editor->setMediaSelection({unused.id});

    const fs::path trash = home / "xdg/Trash/files";
    fs::create_directories(trash);
    fs::rename(shoot / "unused.mp4", trash / "unused.mp4");
    fs::rename(shoot / "used.mp4", trash / "used.mp4");
    activate(*editor);

    EXPECT_FALSE(assetNamed(*editor, "unused"));
    EXPECT_TRUE(editor->droppedFromDisk.count(unused.id));
    EXPECT_TRUE(editor->mediaSelection().empty());
    // The used file stays, missing, at its old path.
    ASSERT_TRUE(assetNamed(*editor, "used"));
    EXPECT_EQ(assetNamed(*editor, "used")->path, (shoot / "used.mp4").string());
    ASSERT_EQ(editor->missingAssets().size(), 1u);
    // Undo takes the clip away but does not bring the vanished file back.
    editor->undo();
    EXPECT_TRUE(editor->project().clips.empty());
    EXPECT_FALSE(assetNamed(*editor, "unused"));
    EXPECT_TRUE(assetNamed(*editor, "used"));

    // A whole followed folder moved to the Trash: its files stay, missing, and the folder where it was.
    fs::rename(shoot, trash / "Shoot");
    activate(*editor);
    EXPECT_EQ((*editor->project().folders)[0].path, shoot.string());
    EXPECT_TRUE(assetNamed(*editor, "kept"));
    EXPECT_EQ(assetNamed(*editor, "kept")->path, (shoot / "kept.mp4").string());
}

TEST_F(LibraryFollowTest, NewFilesInFollowedFoldersComeInOnTheNextActivation) {
    auto editor = makeLibraryEditor();
    editor->media().conversion.ffmpegCandidates = {};
    const fs::path shoot = home / "Shoot";
    place("one.mp4", shoot / "a.mp4");
    place("one.mp4", shoot / "B-roll/hidden.mp4");
    putFile(shoot / "bad.mov", "garbage");
    import(*editor, {shoot}, true);
    ASSERT_EQ(editor->project().assets.size(), 2u);
    editor->setImportError(std::nullopt);
    // As the library's deletion leaves it: the file out of the library, its path hidden.
    Project deleted = editor->project();
    deleted.assets.removeIf([](const MediaAsset& a) { return a.name == "hidden"; });
    deleted.hiddenMedia = SharedList<std::string>{(shoot / "B-roll/hidden.mp4").string()};
    editor->setProject(deleted);
    const auto reveal = editor->mediaReveal();

    place("one.mp4", shoot / "B-roll/new.mp4");
    putFile(shoot / "B-roll/notes.txt", "text");
    activate(*editor);

    // The new file comes in, without a reveal; the hidden one, the text and the file that failed do not.
    ASSERT_TRUE(assetNamed(*editor, "new"));
    EXPECT_EQ(assetNamed(*editor, "new")->path, (shoot / "B-roll/new.mp4").string());
    EXPECT_FALSE(assetNamed(*editor, "hidden"));
    EXPECT_EQ(editor->project().assets.size(), 2u);
    EXPECT_FALSE(editor->importError());
    EXPECT_EQ(editor->mediaReveal(), reveal);
    EXPECT_FALSE(editor->canUndo());
}

TEST_F(LibraryFollowTest, ASecondRunWhileOneIsUnderWayReturnsAtOnce) {
    auto editor = makeLibraryEditor();
    place("one.mp4", home / "Shoot/a.mp4");
    import(*editor, {home / "Shoot"}, false);
    place("one.mp4", home / "Shoot/b.mp4");

    std::vector<int> finished;
    editor->tasks().start(editor->syncMediaFolders(), [&] { finished.push_back(1); });
    editor->tasks().start(editor->syncMediaFolders(), [&] { finished.push_back(2); });
    ASSERT_TRUE(runUntil([&] { return finished.size() == 2 && editor->importCount() == 0; }, 60000));
    EXPECT_EQ(finished, (std::vector<int>{2, 1}));
    EXPECT_FALSE(editor->syncingFolders);
    EXPECT_EQ(editor->project().assets.size(), 2u);
}

TEST_F(LibraryFollowTest, AFileReplacedUnderAnotherExtensionTakesTheMissingOnesPlace) {
    auto editor = makeLibraryEditor();
    const fs::path folder = home / "Replaced";
    place("two.mp4", folder / "clip.mov");
    place("one.mp4", folder / "other.mov");
    place("one.mp4", folder / "taken.mov");
    place("one.mp4", folder / "owner.mp4");
    import(*editor, {folder / "clip.mov", folder / "other.mov", folder / "taken.mov", folder / "owner.mp4"}, false);
    const MediaAsset clip = *assetNamed(*editor, "clip");
    Project saved = editor->project();
    saved.assets.editFirst([](const MediaAsset& a) { return a.name == "clip"; })->relativePath = "Replaced/clip.mov";
    // A second item of clip.mov: the file that replaces it is both items' file.
    MediaAsset twin = clip;
    twin.id = Uuid::random();
    twin.name = "clip twin";
    saved.assets.push_back(twin);
    editor->setProject(saved);
    addClipOf(*editor, clip, 2);
    const std::size_t steps = editor->history().undoStack().size();

    // clip.mov is gone and CLIP.mp4 (shorter) is there; other.mov has two candidates; taken.mov's only
    // candidate is another asset's file.
    fs::remove(folder / "clip.mov");
    place("one.mp4", folder / "CLIP.mp4");
    fs::remove(folder / "other.mov");
    place("one.mp4", folder / "other.mp4");
    place("one.mp4", folder / "other.m4v");
    fs::remove(folder / "taken.mov");
    fs::rename(folder / "owner.mp4", folder / "taken.mp4");
    Project owner = editor->project();
    owner.assets.editFirst([](const MediaAsset& a) { return a.name == "owner"; })->path = (folder / "taken.mp4").string();
    editor->setProject(owner);
    run(*editor, editor->adoptReplacedFiles());

    const MediaAsset* adopted = assetNamed(*editor, "clip");
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted->id, clip.id);
    EXPECT_EQ(adopted->path, (folder / "CLIP.mp4").string());
    EXPECT_FALSE(adopted->relativePath);
    EXPECT_EQ(FileBookmark::read(*adopted->bookmark)->lastPath, adopted->path);
    EXPECT_NEAR(adopted->endSecond, 1, 0.1);
    ASSERT_TRUE(assetNamed(*editor, "clip twin"));
    EXPECT_EQ(assetNamed(*editor, "clip twin")->path, (folder / "CLIP.mp4").string());
    EXPECT_EQ(assetNamed(*editor, "other")->path, (folder / "other.mov").string());
    EXPECT_EQ(assetNamed(*editor, "taken")->path, (folder / "taken.mov").string());

    // The clip that ran past the shorter file is shortened in one undo step; Undo gives it its length
    // back while the asset keeps the new file.
    EXPECT_NEAR(clipLength(*editor, clip.id), 1, 0.1);
    EXPECT_EQ(editor->history().undoStack().size(), steps + 1);
    editor->undo();
    EXPECT_EQ(clipLength(*editor, clip.id), 2);
    EXPECT_EQ(assetNamed(*editor, "clip")->path, (folder / "CLIP.mp4").string());
}

}  // namespace
}  // namespace lumivane::testsupport
