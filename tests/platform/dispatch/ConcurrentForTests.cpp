#include "platform/dispatch/ConcurrentFor.h"

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lumivane
