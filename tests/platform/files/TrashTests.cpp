#include "platform/files/Trash.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using testsupport::contentsOf;
using testsupport::putFile;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

// A private home whose Trash the calls use; the user's Trash (XDG_DATA_HOME) is a folder of the test's
// own, which must stay empty.
class PrivateTrash : public ::testing::Test {
protected:
    TempFolder home, userData, files;
    ScopedEnv lumivaneHome{"LUMIVANE_HOME", home.path().string()};
    ScopedEnv xdgData{"XDG_DATA_HOME", userData.path().string()};

    fs::path trash() const { return home / "Trash"; }
};

TEST_F(PrivateTrash, MovesItemsInWithTheirInfoAndKeepsNamesApart) {
    const fs::path clip = files / "my clip%.mov";
    putFile(clip, "first");
    const auto place = moveToTrash(clip);
    ASSERT_TRUE(place);
    EXPECT_EQ(*place, trash() / "files/my clip%.mov");
    EXPECT_FALSE(fs::exists(clip));
    EXPECT_EQ(contentsOf(*place), "first");
    EXPECT_TRUE(isInTrash(place->string()));
    const std::string info = contentsOf(trash() / "info/my clip%.mov.trashinfo");
    EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + files.path().string() + "/my%20clip%25.mov\nDeletionDate="))
        << info;

    // A second item of the same name takes a free one; a folder goes whole.
    putFile(clip, "second");
    fs::create_directories(files / "Drone");
    putFile(files / "Drone/air.mp4", "air");
    const auto second = moveToTrash(clip);
    const auto folder = moveToTrash(files / "Drone");
    ASSERT_TRUE(second && folder);
    EXPECT_EQ(*second, trash() / "files/my clip% 2.mov");
    EXPECT_EQ(contentsOf(*second), "second");
    EXPECT_TRUE(fs::exists(trash() / "info/my clip% 2.mov.trashinfo"));
    EXPECT_EQ(contentsOf(*folder / "air.mp4"), "air");
    EXPECT_TRUE(files.entries().empty());
    EXPECT_TRUE(userData.entries().empty());

    // Taking an item out removes it and its info, and nothing else.
    removeFromTrash(*second);
    EXPECT_FALSE(fs::exists(*second));
    EXPECT_FALSE(fs::exists(trash() / "info/my clip% 2.mov.trashinfo"));
    EXPECT_TRUE(fs::exists(*place));
    removeFromTrash(*folder);
    EXPECT_FALSE(fs::exists(*folder));
    EXPECT_FALSE(fs::exists(trash() / "info/Drone.trashinfo"));
}

TEST_F(PrivateTrash, RefusesWhatCannotGoAndRemovesOnlyWhatIsInATrash) {
    EXPECT_FALSE(moveToTrash(files / "nothing.mov"));
    EXPECT_TRUE(!fs::exists(trash() / "info") || fs::is_empty(trash() / "info"));

    // Something already in the Trash stays where it is.
    putFile(files / "a.mov", "a");
    const auto place = moveToTrash(files / "a.mov");
    ASSERT_TRUE(place);
    EXPECT_FALSE(moveToTrash(*place));
    EXPECT_TRUE(fs::exists(*place));

    // A path outside every Trash, or one not under "files", is left alone.
    fs::create_directories(files / "files");
    putFile(files / "files/b.mov", "b");
    removeFromTrash(files / "files/b.mov");
    EXPECT_TRUE(fs::exists(files / "files/b.mov"));
    removeFromTrash(trash() / "info");
    EXPECT_TRUE(fs::exists(trash() / "info/a.mov.trashinfo"));
}

TEST(Trash, PrivateTrashFollowsTheHomeSetting) {
    ScopedEnv data("XDG_DATA_HOME", "/data/me");
    {
        ScopedEnv home("LUMIVANE_HOME", "/tmp/lv-home");
        EXPECT_TRUE(isInTrash("/tmp/lv-home/Trash/files/a.mov"));
        EXPECT_FALSE(isInTrash("/tmp/lv-home/Trashed/a.mov"));
        EXPECT_TRUE(isInTrash("/data/me/Trash/files/a.mov"));
    }
    ScopedEnv noHome("LUMIVANE_HOME", std::nullopt);
    EXPECT_FALSE(isInTrash("/tmp/lv-home/Trash/files/a.mov"));
}

}  // namespace
}  // namespace lumivane
