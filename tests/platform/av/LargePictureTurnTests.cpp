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
    EXPECT_EQ(small.wait_for(5s), std::future_status::ready);
    // A second large job waits until the first has finished.
    auto second = std::async(std::launch::async, [&] {
        LargePictureTurn turn(4096, 4096);
        return firstDone.load();
    });
    EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);
    firstDone = true;
    first.reset();
    ASSERT_EQ(second.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(second.get());
}

}  // namespace
}  // namespace lumivane::av
