#include "platform/dispatch/DispatchQueue.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <string>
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

TEST(DispatchQueue, IdleWorkersEndAndComeBackWithWork) {
    auto queue = DispatchQueue::concurrent("lumivane.test", 3, 1ms);
    EXPECT_EQ(queue->threadCount(), 0);  // nothing asked yet: no thread
    std::atomic<int> ran{0};
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 9; ++i)
            queue->async([&] {
                std::this_thread::sleep_for(100us);
                ++ran;
            });
        EXPECT_LE(queue->threadCount(), 3);
        queue->sync([] {});
        // Idle for their lifetime, the workers end; the limit only keeps a broken queue from hanging the run.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (queue->threadCount() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        EXPECT_EQ(queue->threadCount(), 0);
    }
    EXPECT_EQ(ran.load(), 18);
}

// Many serial queues on one shared queue: each keeps its order and runs one item at a time under its own
// name, and all of them together never run more at once than the shared queue allows.
TEST(DispatchQueue, SerialQueuesOnASharedQueueKeepTheirOrderWithinItsLimit) {
    constexpr int limit = 2;
    constexpr int queueCount = 12;
    constexpr int items = 40;
    auto shared = DispatchQueue::concurrent("lumivane.pool", limit);
    InFlight allQueues;
    std::vector<std::shared_ptr<DispatchQueue>> queues;
    std::vector<InFlight> eachQueue(queueCount);
    std::vector<std::vector<int>> orders(queueCount);  // each touched by its own queue's work only
    std::vector<std::set<std::string>> names(queueCount);
    std::atomic<int> notCurrent{0};
    for (int q = 0; q < queueCount; ++q)
        queues.push_back(DispatchQueue::serial("lumivane.lane" + std::to_string(q), shared));
    for (int i = 0; i < items; ++i)
        for (int q = 0; q < queueCount; ++q)
            queues[static_cast<std::size_t>(q)]->async([&, q, i] {
                allQueues.enter();
                eachQueue[static_cast<std::size_t>(q)].enter();
                if (!queues[static_cast<std::size_t>(q)]->isCurrent() || !shared->isCurrent()) ++notCurrent;
                if (i % 10 == 0) std::this_thread::sleep_for(200us);  // room for overlap, were it allowed
                orders[static_cast<std::size_t>(q)].push_back(i);
                names[static_cast<std::size_t>(q)].insert(currentThreadName());
                eachQueue[static_cast<std::size_t>(q)].leave();
                allQueues.leave();
            });
    for (auto& queue : queues) queue->sync([] {});

    std::vector<int> expected(items);
    for (int i = 0; i < items; ++i) expected[static_cast<std::size_t>(i)] = i;
    for (int q = 0; q < queueCount; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(orders[static_cast<std::size_t>(q)], expected);
        EXPECT_EQ(eachQueue[static_cast<std::size_t>(q)].most.load(), 1);
        EXPECT_EQ(names[static_cast<std::size_t>(q)], std::set<std::string>{"lumivane.lane" + std::to_string(q)});
        EXPECT_EQ(queues[static_cast<std::size_t>(q)]->threadCount(), 0);
    }
    EXPECT_LE(allQueues.most.load(), limit);
    EXPECT_EQ(notCurrent.load(), 0);
    EXPECT_LE(shared->threadCount(), limit);
}

// A serial queue on a shared queue, dropped from outside with work queued, returns at once; the work still
// runs, in order.
TEST(DispatchQueue, DroppingASerialQueueOnASharedQueueLeavesItsWorkToRun) {
    auto shared = DispatchQueue::concurrent("lumivane.pool", 1);
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool open = false;
    shared->async([&] {  // holds the one shared worker until the gate opens
        std::unique_lock lock(gateMutex);
        gateChanged.wait(lock, [&] { return open; });
    });
    std::vector<int> order;
    std::promise<void> finished;
    auto done = finished.get_future();
    {
        auto queue = DispatchQueue::serial("lumivane.lane", shared);
        for (int i = 0; i < 5; ++i) queue->async([&, i] { order.push_back(i); });
        queue->async([&] { finished.set_value(); });
    }  // the shared worker is held: waiting here would never end
    {
        std::lock_guard lock(gateMutex);
        open = true;
    }
    gateChanged.notify_all();
    ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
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

// At the end of the process the idle workers end with finishAll(), not whenever the queue itself goes
// (a queue kept in a static goes after the application's statics, and a worker that drew text would then
// leave its font caches behind); work that still comes runs all the same. Tried in a child process,
// since finishAll() is for the whole process.
TEST(DispatchQueue, FinishAllEndsTheIdleWorkersAndLaterWorkStillRuns) {
    const auto finishing = [] {
        // Workers that would otherwise wait an hour for more work.
        auto serial = DispatchQueue::concurrent("lumivane.test", 1, std::chrono::hours(1));
        auto concurrent = DispatchQueue::concurrent("lumivane.test", 3, std::chrono::hours(1));
        for (int i = 0; i < 6; ++i) concurrent->async([] { std::this_thread::sleep_for(1ms); });
        serial->sync([] {});
        concurrent->sync([] {});
        if (serial->threadCount() != 1 || concurrent->threadCount() == 0) std::_Exit(2);
        if (!DispatchQueue::finishAll()) std::_Exit(3);
        if (serial->threadCount() != 0 || concurrent->threadCount() != 0) std::_Exit(4);
        std::atomic<int> ran{0};
        serial->sync([&] { ++ran; });
        concurrent->sync([&] { ++ran; });
        std::_Exit(ran.load() == 2 ? 0 : 5);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(finishing(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lumivane
