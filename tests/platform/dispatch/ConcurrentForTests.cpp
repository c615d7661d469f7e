#include "platform/dispatch/ConcurrentFor.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"

namespace lumivane {
namespace {

TEST(ConcurrentFor, RunsEveryIndexExactlyOnceBeforeReturning) {
    for (int count : {0, 1, 2, 7, 1000}) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        runConcurrently(count, [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); });
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "index " << i << " of " << count;
    }
}

TEST(ConcurrentFor, RunsOnSeveralThreads) {
    // Both calls wait for each other: this returns only if they run at the same time.
    std::latch bothStarted(2);
    runConcurrently(2, [&](int) { bothStarted.arrive_and_wait(); });
    SUCCEED();
}

TEST(ConcurrentFor, NestsAndRunsFromSeveralCallersAtOnce) {
    std::atomic<int> total{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            runConcurrently(16, [&](int) { runConcurrently(16, [&](int) { total.fetch_add(1); }); });
        });
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(total.load(), 4 * 16 * 16);
}

// A queue kept in a static made before the first parallel run drains at exit after later statics are
// gone: its work may still run in parallel then. Tried in a child process, which exits with it queued.
TEST(ConcurrentFor, RunsFromAQueueDrainingWhileTheProcessExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static const auto earlier = DispatchQueue::serial("lumivane.earlier");
            earlier->async([] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
            earlier->async([] {
                std::atomic<int> total{0};
                runConcurrently(64, [&](int i) { total.fetch_add(i); });
                if (total.load() != 64 * 63 / 2) std::_Exit(2);
            });
            runConcurrently(2, [](int) {});  // the first parallel run, after the queue was made
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lumivane
