#include "platform/color/CubeLUTFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "model/CubeFileText.h"
#include "platform/TempFolder.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using testsupport::putFile;
using testsupport::TempFolder;

const std::string goodLUT = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
// One colour short, padded with a comment to the same length.
const std::string shortLUT = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n#....\n";

// Rewrites a file in place (same inode) and gives it back its modification time.
void rewriteKeepingStamp(const fs::path& path, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
}

TEST(CubeLUTFiles, KeepsAReadLUTUnderItsPathForGood) {
    TempFolder folder;
    const fs::path path = folder / "look.cube";
    putFile(path, testing::cubeFileText(3, testing::inverted));
    CubeLUTFiles files;

    const auto lut = files.cached(path.string());
    ASSERT_TRUE(lut);
    EXPECT_EQ(lut->size(), 3);
    fs::remove(path);
    EXPECT_EQ(files.cached(path.string()), lut);
    EXPECT_FALSE(files.cached((folder.path() / "." / "look.cube").string()));  // another path string
}

TEST(CubeLUTFiles, ReadsOnlyRegularFilesUpToTheCap) {
    TempFolder folder;
    putFile(folder / "short.cube", shortLUT);
    putFile(folder / "binary.cube", std::string("LUT_3D_SIZE 2\n\xFF\xFE", 16));
    fs::create_directory(folder / "folder.cube");
    ASSERT_EQ(::mkfifo((folder / "pipe.cube").c_str(), 0644), 0);
    fs::create_symlink(folder / "short.cube", folder / "link.cube");
    putFile(folder / "huge.cube", goodLUT);
    fs::resize_file(folder / "huge.cube", CubeLUT::maxFileBytes + 1);  // sparse: costs no disk

    struct Case {
        fs::path path;
        ErrorKind kind;
    };
    const Case cases[] = {
        {folder / "short.cube", ErrorKind::badInput},  {folder / "binary.cube", ErrorKind::badInput},
        {folder / "folder.cube", ErrorKind::badInput}, {folder / "pipe.cube", ErrorKind::badInput},
        {"/dev/null", ErrorKind::badInput},            {folder / "link.cube", ErrorKind::badInput},
        {folder / "huge.cube", ErrorKind::badInput},   {folder / "missing.cube", ErrorKind::notFound},
    };
    CubeLUTFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto read = CubeLUTFiles::read(c.path);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().kind, c.kind);
        EXPECT_FALSE(files.cached(c.path.string()));
    }

    // A link to a good file reads like the file.
    putFile(folder / "good.cube", goodLUT);
    fs::create_symlink(folder / "good.cube", folder / "good-link.cube");
    EXPECT_TRUE(files.cached((folder / "good-link.cube").string()));
}

TEST(CubeLUTFiles, ReadsAFailedPathAgainOnlyOnceItsFileChanges) {
    TempFolder folder;
    const fs::path path = folder / "look.cube";
    CubeLUTFiles files;

    // A file that appears later is read.
    EXPECT_FALSE(files.cached(path.string()));
    putFile(path, shortLUT);
    EXPECT_FALSE(files.cached(path.string()));

    // Same size, time and inode: the failure stands and the file is not read again.
    rewriteKeepingStamp(path, goodLUT);
    EXPECT_FALSE(files.cached(path.string()));

    // A new modification time: read again, now good.
    const auto later = fs::last_write_time(path) + std::chrono::seconds(5);
    fs::last_write_time(path, later);
    const auto lut = files.cached(path.string());
    ASSERT_TRUE(lut);
    EXPECT_EQ(lut->size(), 2);

    // A file replaced by another (new inode) is read again too.
    const fs::path other = folder / "other.cube";
    putFile(other, shortLUT);
    EXPECT_FALSE(files.cached(other.string()));
    putFile(folder / "replacement", goodLUT);
    fs::rename(folder / "replacement", other);
    EXPECT_TRUE(files.cached(other.string()));
}

}  // namespace
}  // namespace lumivane
