#include "platform/files/LeftoverFiles.h"

#include <chrono>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using testsupport::putFile;
using testsupport::TempFolder;

bool isWorking(std::string_view name) { return name.starts_with(".w-"); }

// A working file is locked before it has its name: whoever finds it there unlocked finds a dead writer's,
// however new it is. The lock goes with its holder; nothing of the making stays beside it.
TEST(WorkingFileLock, AFileIsHeldFromTheMomentItHasItsName) {
    TempFolder folder;
    const fs::path file = folder / ".w-film";
    auto held = WorkingFileLock::take(file);
    ASSERT_TRUE(held) << held.error().message;
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

    const auto second = WorkingFileLock::take(file);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message, "Couldn't write \u201C" + file.string() + "\u201D: another writer is writing it.");
    EXPECT_TRUE(removeLeftoverFiles(folder.path(), isWorking, std::chrono::seconds(0)).empty());

    held->release();
    EXPECT_TRUE(WorkingFileLock::take(file)) << "a file left there is taken up as it is";
    EXPECT_EQ(removeLeftoverFiles(folder.path(), isWorking, std::chrono::seconds(0)), std::vector<fs::path>{file});

    const auto nowhere = WorkingFileLock::take(folder / "no folder" / ".w-film");
    ASSERT_FALSE(nowhere);
    EXPECT_NE(nowhere.error().message.find("No such file or directory"), std::string::npos) << nowhere.error().message;
}

// A sweep may come between the open of a file already at the working name and its lock, and remove it:
// the lock then holds a file without a name, and the name is free or another writer's. Whoever takes the
// name holds the file it names: the one made anew, or none when another writer has it by then.
TEST(WorkingFileLock, AFileSweptBetweenItsOpenAndItsLockIsNeverTheOneHeld) {
    for (const bool anotherWriterComes : {false, true}) {
        SCOPED_TRACE(anotherWriterComes ? "another writer takes the name" : "the name is free");
        TempFolder folder;
        const fs::path file = folder / ".w-film";
        putFile(file, "left by a dead writer");
        std::vector<fs::path> swept;
        Result<WorkingFileLock> other = makeError(ErrorKind::failed, "not taken");
        setWorkingFileOpenedHook([&](const fs::path&) {
            if (!swept.empty()) return;
            swept = removeLeftoverFiles(folder.path(), isWorking, std::chrono::seconds(0));
            if (anotherWriterComes) other = WorkingFileLock::take(file);
        });
        auto held = WorkingFileLock::take(file);
        setWorkingFileOpenedHook({});
        EXPECT_EQ(swept, std::vector<fs::path>{file});
        ASSERT_TRUE(fs::exists(file));
        EXPECT_TRUE(removeLeftoverFiles(folder.path(), isWorking, std::chrono::seconds(0)).empty())
            << "the file by the name is held";
        if (anotherWriterComes) {
            EXPECT_TRUE(other);
            ASSERT_FALSE(held);
            EXPECT_EQ(held.error().message,
                      "Couldn't write \u201C" + file.string() + "\u201D: another writer is writing it.");
        } else {
            ASSERT_TRUE(held) << held.error().message;
            EXPECT_FALSE(WorkingFileLock::take(file));
        }
    }
}

// Files whose writers make them first and lock them a moment later are left alone for as long as asked;
// links and folders by a working name, never.
TEST(LeftoverFiles, OnlyUnlockedRegularFilesUntouchedForTheWaitGo) {
    TempFolder folder;
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const char* name : {".w-old", ".w-new", "other"}) putFile(folder / name, "x");
    fs::last_write_time(folder / ".w-old", old);
    fs::last_write_time(folder / "other", old);
    fs::create_directory(folder / ".w-folder");
    fs::create_symlink(folder / "other", folder / ".w-link");

    EXPECT_EQ(removeLeftoverFiles(folder.path(), isWorking, std::chrono::minutes(1)),
              std::vector<fs::path>{folder / ".w-old"});
    EXPECT_TRUE(fs::exists(folder / ".w-new"));
    EXPECT_TRUE(fs::exists(folder / "other"));
    EXPECT_TRUE(fs::is_directory(folder / ".w-folder"));
    EXPECT_TRUE(fs::is_symlink(folder / ".w-link"));
    EXPECT_TRUE(removeLeftoverFiles(folder / "gone", isWorking, std::chrono::seconds(0)).empty());
}

}  // namespace
}  // namespace lumivane
