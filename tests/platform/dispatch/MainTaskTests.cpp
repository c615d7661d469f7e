#include "platform/dispatch/MainTask.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/MainThread.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;

bool processEventsUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;  // a guard against hanging only
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Records what a run did, step by step.
struct Log {
    std::vector<std::string> steps;
};

MainTask<int> square(std::shared_ptr<Log> log, int value) {
    log->steps.push_back("square " + std::to_string(value));
    auto offMain = [] { return !isMainThread(); };
    const bool workerWasOffMain = co_await onWorker(offMain);
    log->steps.push_back(workerWasOffMain && isMainThread() ? "back on main" : "wrong thread");
    co_return value * value;
}

MainTask<std::string> sumOfSquares(std::shared_ptr<Log> log, std::vector<int> values) {
    int sum = 0;
    for (int value : values) sum += co_await square(log, value);
    // A callback answered while it is being set up: the task goes on without suspending.
    auto answerAtOnce = [](std::function<void(int)> done) { done(1000); };
    const int inline_ = co_await whenCalled<int>(answerAtOnce);
    co_return std::to_string(sum + inline_);
}

TEST(MainTask, RunsOnTheMainThreadAwaitingTasksWorkersAndCallbacksInOrder) {
    auto log = std::make_shared<Log>();
    std::optional<std::string> result;
    MainTaskScope scope;
    scope.start(sumOfSquares(log, {2, 3}), [&](std::string value) { result = std::move(value); });
    // Started tasks begin at the next pass of the event loop, not inside start().
    EXPECT_TRUE(log->steps.empty());
    EXPECT_EQ(scope.running(), 1u);
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, "1013");
    EXPECT_EQ(log->steps, (std::vector<std::string>{"square 2", "back on main", "square 3", "back on main"}));
    EXPECT_EQ(scope.running(), 0u);
}

// Sets its flag when destroyed.
struct Witness {
    bool* destroyed;
    ~Witness() { *destroyed = true; }
};

MainTask<void> waitForever(std::function<void(int)>* answer, bool* destroyed, bool* ranOn) {
    Witness witness{destroyed};
    auto keepAnswer = [answer](std::function<void(int)> done) { *answer = std::move(done); };
    co_await whenCalled<int>(keepAnswer);
    *ranOn = true;
}

MainTask<void> outer(std::function<void(int)>* answer, bool* destroyed, bool* ranOn) {
    co_await waitForever(answer, destroyed, ranOn);
    *ranOn = true;
}

TEST(MainTask, AGoneScopeDestroysItsWaitingTasksAndLateAnswersResumeNothing) {
    std::function<void(int)> answer;
    bool destroyed = false;
    bool ranOn = false;
    bool finished = false;
    {
        MainTaskScope scope;
        scope.start(outer(&answer, &destroyed, &ranOn), [&] { finished = true; });
        ASSERT_TRUE(processEventsUntil([&] { return static_cast<bool>(answer); }));
        EXPECT_FALSE(destroyed);
    }
    // The inner task's locals went with the scope; the answer arriving now is dropped.
    EXPECT_TRUE(destroyed);
    answer(1);
    EXPECT_FALSE(ranOn);
    EXPECT_FALSE(finished);

    // A task started on a scope that is gone before the event loop turns never runs.
    bool started = false;
    {
        MainTaskScope scope;
        scope.start(outer(&answer, &destroyed, &started));
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(started);
}

MainTask<void> pause(std::chrono::milliseconds delay, std::chrono::steady_clock::duration* waited) {
    const auto start = std::chrono::steady_clock::now();
    co_await sleepFor(delay);
    *waited = std::chrono::steady_clock::now() - start;
}

TEST(MainTask, SleepWaitsWithoutBlockingTheEventLoop) {
    MainTaskScope scope;
    std::chrono::steady_clock::duration waited{};
    bool done = false;
    bool otherWorkRan = false;
    scope.start(pause(50ms, &waited), [&] { done = true; });
    runOnMainAfter(10ms, [&] { otherWorkRan = !done; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_GE(waited, 50ms);
    EXPECT_TRUE(otherWorkRan);
}

}  // namespace
}  // namespace lumivane
