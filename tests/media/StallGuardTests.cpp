#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "media/StallGuard.h"

namespace lumivane {
namespace {

// A reader that only counts how often it was cancelled.
struct CountingReader {
    std::shared_ptr<std::atomic<int>> cancels = std::make_shared<std::atomic<int>>(0);
    void cancel() { ++*cancels; }
};

// A guard on a clock the test moves, with no timer: the test fires it itself every 2 s, as the timer would.
struct ManualGuard {
    double clock = 0;
    std::shared_ptr<CountingReader> reader = std::make_shared<CountingReader>();
    std::shared_ptr<StallGuard> guard;

    ManualGuard() {
        StallGuard::Options options;
        options.timer = false;
        options.clock = [this] { return clock; };
        guard = StallGuard::watch(reader, StallGuard::readTimeout, options);
    }

    // Runs whole seconds up to `until`, touching at the given seconds and firing at every even one; gives the
    // second of the firing that cancelled, or -1.
    int run(int until, const std::set<int>& touches) {
        for (int second = 1; second <= until; ++second) {
            clock = second;
            if (touches.count(second)) guard->touch();
            if (second % 2 == 0) {
                guard->check();
                if (*reader->cancels > 0) return second;
            }
        }
        return -1;
    }
};

TEST(StallGuard, CancelsAtTheFirstFiringMoreThanFifteenSecondsAfterProgress) {
    struct Case {
        const char* what;
        std::set<int> touches;
        int cancelledAt;
    };
    std::set<int> steady;
    for (int t = 7; t < 200; t += 14) steady.insert(t);
    const Case cases[] = {
        {"no buffer at all", {}, 16},
        {"last buffer at 10 s", {3, 10}, 26},
        {"exactly 15 s at a firing is not enough", {1}, 18},
        {"progress every 14 s, however long", steady, -1},
    };
    for (const Case& c : cases) {
        ManualGuard manual;
        EXPECT_EQ(manual.run(200, c.touches), c.cancelledAt) << c.what;
    }
}

TEST(StallGuard, DetectsAStallOnceAndStopsForGood) {
    ManualGuard manual;
    manual.clock = 20;
    manual.guard->check();
    EXPECT_TRUE(manual.guard->stalled());
    EXPECT_FALSE(manual.guard->watching());
    manual.clock = 60;
    manual.guard->check();
    manual.guard->stop();
    manual.guard->stop();
    EXPECT_EQ(*manual.reader->cancels, 1);

    // Stopped by its reader before any stall: nothing is ever cancelled.
    ManualGuard finished;
    finished.guard->stop();
    EXPECT_EQ(finished.run(100, {}), -1);
}

TEST(StallGuard, WorkBetweenReadsIsNoStallAndTheNextReadIsTimedFromItsStart) {
    ManualGuard manual;
    manual.clock = 3;
    manual.guard->touch();
    manual.guard->rest();  // a minute's work on the buffer just read
    for (int second = 4; second <= 63; ++second) {
        manual.clock = second;
        manual.guard->check();
    }
    EXPECT_EQ(*manual.reader->cancels, 0);
    EXPECT_TRUE(manual.guard->watching());

    manual.guard->touch();  // the next read starts at 63 s
    manual.clock = 78;
    manual.guard->check();
    EXPECT_EQ(*manual.reader->cancels, 0);
    manual.clock = 79;
    manual.guard->check();
    EXPECT_EQ(*manual.reader->cancels, 1);
}

TEST(StallGuard, AReaderAlreadyGoneIsNotCalled) {
    ManualGuard manual;
    auto cancels = manual.reader->cancels;
    manual.reader.reset();
    manual.clock = 20;
    manual.guard->check();
    EXPECT_TRUE(manual.guard->stalled());
    EXPECT_EQ(*cancels, 0);
}

// A reader whose next() waits for a buffer that never comes, until it is cancelled (or, should the guard
// fail, until the test gives up on it).
class StallingReader {
public:
    bool next() {
        std::unique_lock<std::mutex> hold(mutex_);
        woken_.wait_for(hold, std::chrono::seconds(20), [&] { return cancelled_; });
        return false;
    }
    void cancel() {
        std::lock_guard<std::mutex> hold(mutex_);
        cancelled_ = true;
        woken_.notify_all();
    }
    bool cancelled() {
        std::lock_guard<std::mutex> hold(mutex_);
        return cancelled_;
    }

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    bool cancelled_ = false;
};

TEST(StallGuard, ItsTimerEndsAReadThatStalls) {
    auto reader = std::make_shared<StallingReader>();
    StallGuard::Options options;
    options.interval = 0.01;
    auto guard = StallGuard::watch(reader, 0.05, options);
    // The reading loop: blocks in next() until the guard cancels the reader.
    while (reader->next()) guard->touch();
    guard->stop();
    EXPECT_TRUE(reader->cancelled());
    EXPECT_TRUE(guard->stalled());
}

}  // namespace
}  // namespace lumivane
