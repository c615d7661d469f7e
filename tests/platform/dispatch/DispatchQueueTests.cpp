#include "platform/dispatch/DispatchQueue.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace lumivane {
namespace {

using namespace std::chrono_literals;

// Counts work in flight and remembers the most seen at once.
struct InFlight {
    std::atomic<int> now{0};
    std::atomic<int> most{0};

    void enter() {
        const int current = ++now;
        int seen = most.load();
        while (current > seen && !most.compare_exchange_weak(seen, current)) {
        }
    }
    void leave() { --now; }
};

std::string currentThreadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(DispatchQueue, SerialRunsInOrderOneAtATimeOnItsNamedThread) {
    auto queue = DispatchQueue::serial("lumivane.compositor");
    EXPECT_EQ(queue->label(), "lumivane.compositor");

    InFlight inFlight;
    std::vector<int> order;  // touched only by the queue's single worker
    std::vector<std::thread::id> threads;
    std::string threadName;
    for (int i = 0; i < 200; ++i) {
        queue->async([&, i] {
            inFlight.enter();
            if (i % 50 == 0)
                std::this_thread::sleep_for(1ms);  // give a second worker, if there were one, a chance to overlap
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            inFlight.leave();
        });
    }
    queue->sync([&] { threadName = currentThreadName(); });

    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(inFlight.most.load(), 1);
    EXPECT_TRUE(std::all_of(threads.begin(), threads.end(), [&](auto id) { return id == threads.front(); }));
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_EQ(threadName, "lumivane.compos");  // cut to the 15 characters Linux allows
}

TEST(DispatchQueue, SyncFromTheQueuesOwnWorkRunsInsteadOfWaitingOnItself) {
    auto queue = DispatchQueue::serial("lumivane.test");
    std::promise<std::vector<int>> result;
    auto finished = result.get_future();
    DispatchQueue* raw = queue.get();
    queue->async([raw, &result] {
        std::vector<int> steps{1};
        EXPECT_TRUE(raw->isCurrent());
        raw->sync([&] { steps.push_back(2); });
        steps.push_back(3);
        result.set_value(steps);
    });
    if (finished.wait_for(60s) != std::future_status::ready) {  // a guard against hanging only
        ADD_FAILURE() << "sync from the queue's own thread deadlocked";
        new std::shared_ptr<DispatchQueue>(queue);  // leak it rather than hang joining a stuck worker
        return;
    }
    EXPECT_EQ(finished.get(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(queue->isCurrent());
}

TEST(DispatchQueue, SyncWaitsForTheWorkAndPassesBackItsException) {
    auto queue = DispatchQueue::concurrent("lumivane.test", 2);
    int value = 0;
    queue->sync([&] {
        std::this_thread::sleep_for(5ms);
        value = 42;
    });
    EXPECT_EQ(value, 42);
    EXPECT_THROW(queue->sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    // The worker survives work that throws.
    queue->async([] { throw std::runtime_error("ignored"); });
    queue->sync([&] { value = 7; });
    EXPECT_EQ(value, 7);
}

TEST(DispatchQueue, ConcurrentRunsUpToTheLimitAndNeverMore) {
    constexpr int limit = 3;
    auto queue = DispatchQueue::concurrent("lumivane.decode", limit);

    // The first `limit` items wait for each other, so they only all finish if they truly run together.
    std::mutex mutex;
    std::condition_variable allArrived;
    int arrived = 0;
    std::atomic<int> metUp{0};
    InFlight inFlight;
    for (int i = 0; i < limit; ++i) {
        queue->async([&] {
            inFlight.enter();
            std::unique_lock lock(mutex);
            ++arrived;
            allArrived.notify_all();
            if (allArrived.wait_for(lock, 60s, [&] { return arrived == limit; }))
                ++metUp;
            inFlight.leave();
        });
    }
    std::atomic<int> done{0};
    for (int i = 0; i < 60; ++i) {
        queue->async([&] {
            inFlight.enter();
            std::this_thread::sleep_for(200us);
            inFlight.leave();
            ++done;
        });
    }
    queue.reset();  // finishes everything queued, then joins

    EXPECT_EQ(metUp.load(), limit);
    EXPECT_EQ(done.load(), 60);
    EXPECT_EQ(inFlight.most.load(), limit);
}

TEST(DispatchQueue, DestructionFinishesQueuedWorkFirst) {
    std::atomic<int> ran{0};
    {
        auto queue = DispatchQueue::serial("lumivane.test");
        for (int i = 0; i < 50; ++i)
            queue->async([&] {
                std::this_thread::sleep_for(100us);
                ++ran;
            });
    }
    EXPECT_EQ(ran.load(), 50);
}

TEST(DispatchQueue, DroppingTheLastOwnerFromItsOwnWorkDoesNotHang) {
    std::promise<void> finished;
    auto done = finished.get_future();
    auto queue = DispatchQueue::serial("lumivane.test");
    auto* keeper = new std::shared_ptr<DispatchQueue>(queue);
    queue.reset();
    (*keeper)->async([keeper, &finished] {
        delete keeper;  // the queue is destroyed on its own worker
        finished.set_value();
    });
    EXPECT_EQ(done.wait_for(60s), std::future_status::ready);
}

}  // namespace
}  // namespace lumivane
