#include "platform/dispatch/MainThread.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs the main event loop until the condition holds (or a minute passes, a guard against hanging);
// answers the condition.
bool processEventsUntil(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + 60s;
    while (!condition() && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

TEST(MainThread, RunOnMainDeliversWorkFromAnyThreadOnTheMainThreadInOrder) {
    ASSERT_TRUE(isMainThread());

    std::vector<int> order;  // touched only on the main thread
    std::atomic<bool> allOnMain{true};
    std::atomic<bool> backgroundSawMain{true};
    std::thread worker([&] {
        backgroundSawMain = isMainThread();
        for (int i = 0; i < 100; ++i)
            runOnMain([&, i] {
                if (!isMainThread())
                    allOnMain = false;
                order.push_back(i);
            });
    });
    worker.join();

    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 100; }));
    EXPECT_FALSE(backgroundSawMain.load());
    EXPECT_TRUE(allOnMain.load());
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(MainThread, RunOnMainFromTheMainThreadIsQueuedNotInline) {
    bool ran = false;
    runOnMain([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(processEventsUntil([&] { return ran; }));
}

TEST(MainThread, RunOnMainAfterWaitsForTheDelay) {
    constexpr auto delay = 40ms;
    // From the main thread, and from a background thread which must hop over before the timer starts.
    for (const bool fromBackground : {false, true}) {
        SCOPED_TRACE(fromBackground ? "from a background thread" : "from the main thread");
        std::atomic<bool> ran{false};
        std::atomic<bool> onMain{false};
        const auto start = Clock::now();
        auto schedule = [&] {
            runOnMainAfter(delay, [&] {
                onMain = isMainThread();
                ran = true;
            });
        };
        if (fromBackground)
            std::thread(schedule).join();
        else
            schedule();

        QCoreApplication::processEvents();
        EXPECT_FALSE(ran.load());
        ASSERT_TRUE(processEventsUntil([&] { return ran.load(); }));
        EXPECT_TRUE(onMain.load());
        // Coarse timers may fire a little early, never by more than a few percent.
        EXPECT_GE(Clock::now() - start, delay * 3 / 4);
    }
}

}  // namespace
}  // namespace lumivane
