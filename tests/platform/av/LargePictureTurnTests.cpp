#include "platform/av/LargePictureTurn.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace lumivane::av {
namespace {

using namespace std::chrono_literals;

// Jobs on pictures past 4K wait for each other; jobs on smaller pictures never wait.
TEST(LargePictureTurn, OnlyVeryLargePicturesTakeTurns) {
    EXPECT_FALSE(LargePictureTurn::needed(3840, 2160));
    EXPECT_TRUE(LargePictureTurn::needed(3841, 2160));
    EXPECT_TRUE(LargePictureTurn::needed(8192, 8192));
    EXPECT_FALSE(LargePictureTurn::needed(0, 8192));

    std::atomic<bool> firstDone = false;
    auto first = std::make_unique<LargePictureTurn>(8192, 8192);
    // A small job goes ahead at once while the large one holds its turn.
    auto small = std::async(std::launch::async, [] { LargePictureTurn turn(1920, 1080); });
    EXPECT_EQ(small.wait_for(60s), std::future_status::ready);
    // A second large job waits until the first has finished.
    auto second = std::async(std::launch::async, [&] {
        LargePictureTurn turn(4096, 4096);
        return firstDone.load();
    });
    EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);
    firstDone = true;
    first.reset();
    ASSERT_EQ(second.wait_for(60s), std::future_status::ready);
    EXPECT_TRUE(second.get());
}

// While an export runs, background work waits for its end (or until told to stop); only threads that
// took a turn for very large pictures count as holding one.
TEST(LargePictureTurn, BackgroundWorkWaitsWhileAnExportRuns) {
    EXPECT_FALSE(LargePictureTurn::heldHere());
    {
        const LargePictureTurn small(1920, 1080);
        EXPECT_FALSE(LargePictureTurn::heldHere());
        const LargePictureTurn large(8192, 8192);
        EXPECT_TRUE(LargePictureTurn::heldHere());
        EXPECT_FALSE(std::async(std::launch::async, [] { return LargePictureTurn::heldHere(); }).get());
    }
    EXPECT_FALSE(LargePictureTurn::heldHere());

    EXPECT_FALSE(LargePictureTurn::exportRunning());
    EXPECT_FALSE(LargePictureTurn::waitForExports());
    auto first = std::make_unique<LargePictureTurn::Export>();
    auto second = std::make_unique<LargePictureTurn::Export>();
    EXPECT_TRUE(LargePictureTurn::exportRunning());
    std::atomic<bool> exportsDone = false;
    auto waiting = std::async(std::launch::async, [&] {
        const bool waited = LargePictureTurn::waitForExports();
        return waited && exportsDone.load();
    });
    std::atomic<bool> stop = false;
    auto stopped = std::async(std::launch::async, [&] { return LargePictureTurn::waitForExports([&] { return stop.load(); }); });
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    stop = true;
    ASSERT_EQ(stopped.wait_for(60s), std::future_status::ready);
    EXPECT_TRUE(stopped.get());
    first.reset();
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout) << "one export still runs";
    exportsDone = true;
    second.reset();
    ASSERT_EQ(waiting.wait_for(60s), std::future_status::ready);
    EXPECT_TRUE(waiting.get());
    EXPECT_FALSE(LargePictureTurn::exportRunning());
}

}  // namespace
}  // namespace lumivane::av
