/*
 * Checks that giving a file a new place never costs another file: uniqueFileURL looks for a name
 * that nothing holds, and moveWithoutReplacing fails rather than overwrite. Contents are compared
 * on both sides, so a refused move is seen to leave both files whole. The last part repeats this
 * from /dev/shm, where a plain rename can't cross into another file system.
 */
#include "platform/files/FileMoves.h"

#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

// A file that can't be opened reads as empty, which matches none of the texts expected here.
std::string contents(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so the file is flushed and closed when the statement ends.
void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(FileMoves, FreeNamesCountUpAndSeeFoldersAndDanglingLinksAsTaken) {
    TempFolder folder;
    struct Case {
        const char* wanted;
        std::vector<std::string> taken;  // "name/" is a folder, "name@" a link to nothing
        const char* expected;
    };
    // Counting starts at 2 and goes before the extension. The dangling link matters because an
    // existence check that follows links would call its name free.
    const std::vector<Case> cases = {
        {"IMG_0001.mov", {}, "IMG_0001.mov"},
        {"IMG_0001.mov", {"IMG_0001.mov"}, "IMG_0001 2.mov"},
        {"IMG_0001.mov", {"IMG_0001.mov", "IMG_0001 2.mov/"}, "IMG_0001 3.mov"},
        {"clip", {"clip@"}, "clip 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A folder for each case, or names from earlier cases would count as taken.
        TempFolder here;
        for (std::string name : c.taken) {
            if (name.back() == '/') fs::create_directory(here / name.substr(0, name.size() - 1));
            else if (name.back() == '@') fs::create_symlink(here / "nowhere", here / name.substr(0, name.size() - 1));
            else write(here / name, "x");
        }
        EXPECT_EQ(uniqueFileURL(here / c.wanted), here / c.expected);
    }
}

TEST(FileMoves, AMoveNeverReplacesAndAcrossFileSystemsCopiesBeforeRemoving) {
    TempFolder folder;
    write(folder / "a.txt", "mine");
    write(folder / "b.txt", "theirs");
    EXPECT_FALSE(moveWithoutReplacing(folder / "a.txt", folder / "b.txt"));
    EXPECT_EQ(contents(folder / "b.txt"), "theirs");
    EXPECT_EQ(contents(folder / "a.txt"), "mine");
    EXPECT_TRUE(moveWithoutReplacing(folder / "a.txt", folder / "c.txt"));
    EXPECT_EQ(contents(folder / "c.txt"), "mine");
    EXPECT_FALSE(fs::exists(folder / "a.txt"));
    EXPECT_FALSE(moveWithoutReplacing(folder / "gone.txt", folder / "d.txt"));
    EXPECT_FALSE(fs::exists(folder / "d.txt"));

    // Another file system (memory), when the machine has one apart from the test folder's.
    const fs::path shm = "/dev/shm";
    if (!fs::is_directory(shm) || fs::status(shm).permissions() == fs::perms::none) GTEST_SKIP();
    // /dev/shm is shared by the whole machine; the process number keeps test runs side by side
    // apart.
    const fs::path other = shm / ("lumivane-moves-" + std::to_string(::getpid()));
    write(other, "far");
    // c.txt is there from the earlier move, so this refusal must also leave the source in place.
    EXPECT_FALSE(moveWithoutReplacing(other, folder / "c.txt"));
    EXPECT_EQ(contents(folder / "c.txt"), "mine");
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(moveWithoutReplacing(other, folder / "e.txt"));
    EXPECT_EQ(contents(folder / "e.txt"), "far");
    EXPECT_FALSE(fs::exists(other));
    // Does nothing after a successful move, and clears shared memory after a failed one.
    fs::remove(other);
}

}  // namespace
}  // namespace lumivane
