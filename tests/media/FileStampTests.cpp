/*
 * Checks that a file's path, size, modification time and inode number decide its cache name, and
 * that a stored stamp shows when the file behind a path has changed. The tests write small files
 * in a temporary folder, set their dates by hand and compare what the stamp functions give before
 * and after. Since any write moves the date, the date is set again after writing wherever another
 * property is the one under test.
 */
#include <sys/stat.h>
#include <utime.h>

#include <regex>

#include <gtest/gtest.h>

#include "media/FileStamp.h"
#include "media/MediaStore.h"
#include "platform/TempFolder.h"

namespace lumivane {
namespace {

using testsupport::TempFolder;
using testsupport::putFile;

// Sets access and modification time alike, in whole seconds. A failed ASSERT leaves this helper
// but not the calling test, which runs on with the failure recorded.
void setModified(const std::filesystem::path& path, time_t seconds) {
    struct utimbuf times {seconds, seconds};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

TEST(CacheFileName, HashesTheKeyTextWithFnv1aInBase36) {
    EXPECT_EQ(fnv1a64("abc"), 0xe71fa2190541574bull);
    EXPECT_EQ(base36(fnv1a64("abc")), "3ij4032qvzk23");
    EXPECT_EQ(base36(0), "0");
    EXPECT_EQ(base36(35), "z");
    // 35 is the last value with a single digit; 36 is 1 * 36 + 0 and so takes two.
    EXPECT_EQ(base36(36), "10");

    TempFolder folder;
    // Two dots show that the last extension alone is dropped: the cache name starts with "a.b",
    // not "a".
    auto file = folder / "a.b.mov";
    putFile(file, "12345");
    setModified(file, 1714558830);  // 2024-05-01 10:20:30 UTC
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    std::string key = cacheKeyText(file.string());
    EXPECT_EQ(key, file.string() + "|5|2024-05-01 10:20:30 +0000|" + std::to_string(st.st_ino));
    EXPECT_EQ(cacheFileName(file.string()), "a.b-" + base36(fnv1a64(key)));
}

TEST(CacheFileName, UnreadableFilesUseTheFallbacks) {
    std::string missing = "/nonexistent/Clip é.mov";
    // Size, date and inode number each have a fixed fallback, so a missing file still gets a
    // stable name, while its stamp is empty.
    EXPECT_EQ(cacheKeyText(missing), missing + "|0|0001-01-01 00:00:00 +0000|0");
    EXPECT_EQ(cacheFileName(missing), "Clip é-" + base36(fnv1a64(missing + "|0|0001-01-01 00:00:00 +0000|0")));
    EXPECT_FALSE(readFileStamp(missing));
}

TEST(FileStamp, ChangesWithSizeDateAndFileNumber) {
    TempFolder folder;
    auto file = folder / "clip.mov";
    putFile(file, "one");
    setModified(file, 1700000000);
    const auto stamp = readFileStamp(file.string());
    const auto stem = cacheFileName(file.string());
    ASSERT_TRUE(stamp);

    // Five bytes instead of three, with the old date put back, so the size alone tells the two
    // apart.
    putFile(file, "three");  // new size
    setModified(file, 1700000000);
    EXPECT_NE(readFileStamp(file.string()), stamp);
    EXPECT_NE(cacheFileName(file.string()), stem);

    // The size is three bytes again, so the new name comes from the date, 100 seconds later.
    putFile(file, "one");
    setModified(file, 1700000100);  // touched
    EXPECT_NE(cacheFileName(file.string()), stem);

    // Same size and date, another file number: a replaced file.
    auto other = folder / "other.mov";
    // Both files exist until the rename, so they can't share an inode number.
    putFile(other, "one");
    setModified(other, 1700000000);
    std::filesystem::rename(other, file);
    auto replaced = readFileStamp(file.string());
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->size, stamp->size);
    EXPECT_NE(replaced->number, stamp->number);
    EXPECT_NE(cacheFileName(file.string()), stem);
}

TEST(MediaStore, ChangedFilesReportsOnlyReplacedFiles) {
    TempFolder folder;
    MediaStore store;
    std::vector<MediaAsset> assets;
    for (const char* name : {"kept.mov", "gone.mov", "replaced.mov", "unstamped.mov"}) {
        MediaAsset asset;
        asset.id = Uuid::random();
        asset.path = (folder / name).string();
        putFile(asset.path, name);
        if (std::string(name) != "unstamped.mov") store.stamps[asset.id] = *readFileStamp(asset.path);
        assets.push_back(asset);
    }
    // A file that can't be read any more is not reported as changed, although its stamp is still
    // stored.
    std::filesystem::remove(assets[1].path);
    putFile(assets[2].path, "a longer replacement");
    putFile(assets[3].path, "changed too, but never stamped");

    auto changed = store.changedFiles(assets);
    ASSERT_EQ(changed.size(), 1u);
    ASSERT_TRUE(changed.count(assets[2].id));
    EXPECT_EQ(changed[assets[2].id], *readFileStamp(assets[2].path));
    EXPECT_NE(store.stamps[assets[2].id], changed[assets[2].id]);  // the stored stamps stay
}

}  // namespace
}  // namespace lumivane
