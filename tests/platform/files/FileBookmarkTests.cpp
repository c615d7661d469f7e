/*
 * Makes marks for files and folders, changes the tree around them, and checks which marks still
 * lead to their file. Small moves and new names are followed; far moves, hidden folders, the Trash
 * and other files at the old path are not. Some tests go through bytes with makeBookmark and
 * resolveBookmark, while others hold the FileBookmark record itself, so that its device or birth
 * time can be altered. The last test checks isInTrash alone, from path text and the environment.
 */
#include "platform/files/FileBookmark.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"
#include "platform/files/Trash.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using testsupport::putFile;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

std::string str(const fs::path& path) { return path.string(); }

Bytes markOf(const fs::path& path) {
    auto made = makeBookmark(str(path));
    // EXPECT rather than ASSERT, which needs a function returning void. A failed mark is reported
    // and the test goes on with empty bytes.
    EXPECT_TRUE(made) << path;
    return made.value_or(Bytes{});
}

TEST(FileBookmark, FollowsRenamesAndMovesNearby) {
    TempFolder root;
    fs::create_directories(root / "Shoot/B-roll");
    putFile(root / "Shoot/B-roll/street.mp4", "street");
    putFile(root / "Shoot/loose.mov", "loose");
    // All three marks are made before the first rename, so each records its item at the original
    // place.
    const Bytes street = markOf(root / "Shoot/B-roll/street.mp4");
    const Bytes loose = markOf(root / "Shoot/loose.mov");
    const Bytes folder = markOf(root / "Shoot");

    // Still in place.
    EXPECT_EQ(resolveBookmark(street), str(root / "Shoot/B-roll/street.mp4"));

    // Another name in the same folder; a move into a sub-folder of the folder that held it.
    fs::rename(root / "Shoot/B-roll/street.mp4", root / "Shoot/B-roll/street-2.mp4");
    EXPECT_EQ(resolveBookmark(street), str(root / "Shoot/B-roll/street-2.mp4"));
    fs::create_directories(root / "Shoot/Selects");
    fs::rename(root / "Shoot/loose.mov", root / "Shoot/Selects/loose.mov");
    EXPECT_EQ(resolveBookmark(loose), str(root / "Shoot/Selects/loose.mov"));

    // A folder given another name.
    fs::rename(root / "Shoot", root / "Shoot Moved");
    // The marked path no longer exists; the folder is found by looking in its parent, where it now
    // has another name.
    EXPECT_EQ(resolveBookmark(folder), str(root / "Shoot Moved"));
}

TEST(FileBookmark, AnotherFileAtTheOldPlaceOrAFarMoveIsNotFound) {
    TempFolder root;
    fs::create_directories(root / "a/b/c/d");
    putFile(root / "a/b/clip.mov", "clip");
    auto mark = FileBookmark::of(str(root / "a/b/clip.mov"));
    ASSERT_TRUE(mark);
    // The record must come back equal from its own bytes, as a stored bookmark is only those
    // bytes.
    ASSERT_EQ(FileBookmark::read(mark->data()), mark);

    // Deep below the search's reach (the folder above the one that held it, three levels down).
    fs::rename(root / "a/b/clip.mov", root / "a/b/c/d/clip.mov");
    // The file was held by a/b, so the search starts in a. Counting down from there, b is level
    // one, c two and c/clip.mov three, which is found; d/clip.mov would be level four, which is
    // not.
    EXPECT_FALSE(mark->resolve());
    fs::rename(root / "a/b/c/d/clip.mov", root / "a/b/c/clip.mov");
    EXPECT_EQ(mark->resolve(), str(root / "a/b/c/clip.mov"));

    // A file number matches only with the same device and, when recorded, the same birth time.
    FileBookmark otherDevice = *mark;
    // The path and the file number still match, so the device alone makes isAt say no.
    otherDevice.device += 1;
    EXPECT_FALSE(otherDevice.isAt(str(root / "a/b/c/clip.mov")));
    if (mark->birthNanoseconds) {
        FileBookmark reborn = *mark;
        *reborn.birthNanoseconds += 1;
        EXPECT_FALSE(reborn.isAt(str(root / "a/b/c/clip.mov")));
    }

    // A new file written where the old one was is another file.
    fs::remove(root / "a/b/c/clip.mov");
    putFile(root / "a/b/clip.mov", "new");
    // A file system may give the removed file's number to the new one, and then only the birth
    // time tells them apart. Where none was recorded, either outcome is possible and nothing is
    // checked.
    if (mark->birthNanoseconds) {
        EXPECT_FALSE(mark->resolve());
    }
}

TEST(FileBookmark, HiddenAndTrashFoldersAreNotSearchedAndForeignBytesNeverResolve) {
    TempFolder root;
    // The home trash sits where the search would otherwise reach it.
    ScopedEnv data("XDG_DATA_HOME", str(root / "m"));
    fs::create_directories(root / "m/Shoot");
    fs::create_directories(root / "m/.cache");
    fs::create_directories(root / "m/Trash/files");
    putFile(root / "m/Shoot/a.mov", "a");
    putFile(root / "m/Shoot/b.mov", "b");
    const Bytes a = markOf(root / "m/Shoot/a.mov");
    const Bytes b = markOf(root / "m/Shoot/b.mov");
    // Both new places are near enough to be found: the files were in m/Shoot, so the search starts
    // in m, and .cache and Trash lie directly below it. Distance is therefore not what hides them.
    fs::rename(root / "m/Shoot/a.mov", root / "m/.cache/a.mov");
    fs::rename(root / "m/Shoot/b.mov", root / "m/Trash/files/b.mov");
    EXPECT_FALSE(resolveBookmark(a));
    EXPECT_FALSE(resolveBookmark(b));

    // Bytes made elsewhere (another platform's bookmark) and damaged records.
    const Bytes foreign = {'b', 'o', 'o', 'k', 0x10, 0, 0, 0};
    EXPECT_FALSE(FileBookmark::read(foreign));
    // One byte too few and one too many are both refused: a record has to fill its bytes exactly.
    Bytes cut = markOf(root / "m/Shoot");
    cut.pop_back();
    EXPECT_FALSE(FileBookmark::read(cut));
    Bytes longer = markOf(root / "m/Shoot");
    longer.push_back(0);
    EXPECT_FALSE(FileBookmark::read(longer));
    EXPECT_FALSE(makeBookmark(str(root / "m/none.mov")));
    EXPECT_FALSE(makeBookmark("relative/path.mov"));
}

TEST(FileBookmark, AFolderReachedThroughALinkKeepsTheLinkPath) {
    TempFolder root;
    fs::create_directories(root / "real");
    fs::create_directory_symlink(root / "real", root / "link");
    // The mark gives back the path it was made with, not the link's target, though both lead to
    // the same folder.
    EXPECT_EQ(resolveBookmark(markOf(root / "link")), str(root / "link"));
}

TEST(Trash, HomeAndVolumeTrashFoldersOfThisUser) {
    const std::string uid = std::to_string(::getuid());
    ScopedEnv data("XDG_DATA_HOME", "/home/me/.local/share");
    struct Case {
        std::string path;
        bool inTrash;
    };
    // A volume's trash carries the user's number as ".Trash-N" or ".Trash/N", and whole path parts
    // must match. For user 1000, the rows with an added digit give 10000 and 10001, other users'
    // folders that a plain prefix test would let in; "Trashcan" is the same trap for the home
    // trash.
    const std::vector<Case> cases = {
        {"/home/me/.local/share/Trash/files/a.mov", true},
        {"/home/me/.local/share/Trash", true},
        {"/home/me/.local/share/Trashcan/a.mov", false},
        {"/media/card/.Trash-" + uid + "/files/a.mov", true},
        {"/media/card/.Trash/" + uid + "/files/a.mov", true},
        {"/media/card/.Trash/" + uid + "0/files/a.mov", false},
        {"/media/card/.Trash-" + uid + "1/a.mov", false},
        {"/home/me/Movies/Trash/a.mov", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isInTrash(c.path), c.inTrash) << c.path;

    // Without XDG_DATA_HOME the data folder is .local/share under HOME, so the home trash moves
    // with HOME.
    ScopedEnv noData("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", "/home/you");
    EXPECT_TRUE(isInTrash("/home/you/.local/share/Trash/files/x.mp4"));
}

}  // namespace
}  // namespace lumivane
