// Cache file names of analyses and the warmer's queue.
#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "analysis/AnalysisCache.h"
#include "analysis/AnalysisWarmer.h"
#include "platform/TempFolder.h"
#include "support/EventLoop.h"

namespace lumivane::testsupport {
namespace {

TEST(AnalysisCacheTest, NamesFollowPathSizeAndDateNotTheFileNumber) {
    TempFolder folder;
    const auto path = (folder.path() / "Beach Day.mov").string();
    std::ofstream(path) << "content";
    const auto name = analysisCacheURL(path, "clip");
    EXPECT_EQ(name.parent_path(), analysisFolder());
    EXPECT_TRUE(std::filesystem::is_directory(analysisFolder()));
    EXPECT_TRUE(name.filename().string().starts_with("Beach Day-"));
    EXPECT_TRUE(name.filename().string().ends_with("-clip-v2.json"));
    EXPECT_EQ(analysisCacheURL(path, "beat").filename().string().substr(0, name.filename().string().size() - 12),
              name.filename().string().substr(0, name.filename().string().size() - 12));

    // An identical copy put in its place (another file number, same size and date) keeps the name.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const auto copy = (folder.path() / "copy.tmp").string();
    std::filesystem::copy_file(path, copy);
    const std::filesystem::file_time_type stamp = std::filesystem::last_write_time(path);
    std::filesystem::last_write_time(copy, stamp);
    std::filesystem::rename(copy, path);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(analysisCacheURL(path, "clip"), name);

    // A renamed file, one of another size or date, and one of the same name elsewhere get other names.
    const auto renamed = (folder.path() / "Beach Night.mov").string();
    std::filesystem::copy_file(path, renamed);
    std::filesystem::last_write_time(renamed, stamp);
    EXPECT_NE(analysisCacheURL(renamed, "clip"), name);
    std::filesystem::create_directory(folder.path() / "other");
    const auto elsewhere = (folder.path() / "other" / "Beach Day.mov").string();
    std::filesystem::copy_file(path, elsewhere);
    std::filesystem::last_write_time(elsewhere, stamp);
    EXPECT_NE(analysisCacheURL(elsewhere, "clip"), name);
    std::filesystem::last_write_time(path, stamp + std::chrono::seconds(5));
    EXPECT_NE(analysisCacheURL(path, "clip"), name);
    std::filesystem::last_write_time(path, stamp);
    std::ofstream(path, std::ios::app) << "more";
    std::filesystem::last_write_time(path, stamp);
    EXPECT_NE(analysisCacheURL(path, "clip"), name);
}

TEST(AnalysisWarmerTest, WarmsEachPathOnceOneAtATime) {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> started;
    bool releaseFirst = false;
    AnalysisWarmer warmer([&](const AnalysisWarmer::Request& request) {
        std::unique_lock<std::mutex> held(lock);
        started.push_back(request.path + (request.music ? " music" : ""));
        changed.notify_all();
        if (request.path == "/a") changed.wait(held, [&] { return releaseFirst; });
    });
    warmer.warm("/a", MediaKind::video, false);
    warmer.warm("/a", MediaKind::video, false);
    warmer.warm("/b", MediaKind::audio, true);
    EXPECT_TRUE(warmer.working());
    EXPECT_EQ(warmer.pending().size(), 1u);
    ASSERT_TRUE(spinUntil([&] {
        std::lock_guard<std::mutex> held(lock);
        return !started.empty();
    }, 60000));
    spinUntil([] { return false; }, 100);  // time for a wrong second start to show
    {
        std::lock_guard<std::mutex> held(lock);
        EXPECT_EQ(started, std::vector<std::string>{"/a"});  // b waits for a's load to finish
        releaseFirst = true;
        changed.notify_all();
    }
    ASSERT_TRUE(spinUntil([&] { return !warmer.working() && warmer.pending().empty(); }, 60000));
    EXPECT_EQ(started, (std::vector<std::string>{"/a", "/b music"}));

    warmer.warm("/a", MediaKind::video, false);  // done already
    EXPECT_FALSE(warmer.working());
    warmer.queued.erase("/a");  // Reload from Disk
    warmer.warm("/a", MediaKind::video, false);
    ASSERT_TRUE(spinUntil([&] { return !warmer.working(); }, 60000));
    EXPECT_EQ(started.size(), 3u);
}

}  // namespace
}  // namespace lumivane::testsupport
