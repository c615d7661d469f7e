#include <gtest/gtest.h>

#include "platform/dispatch/MainThread.h"
#include "selfcheck/MainLoopWait.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using Report = std::function<void(int)>;

TEST(MainLoopWait, CompletionsNowLaterOrTooLate) {
    // Reported at once, from inside the start.
    EXPECT_EQ(awaitCompletion<int>([](Report done) { done(1); }, 10s), 1);
    // Reported from the event loop; only the first report counts.
    EXPECT_EQ(awaitCompletion<int>(
                  [](Report done) {
                      runOnMain([done] {
                          done(2);
                          done(3);
                      });
                  },
                  10s),
              2);
    // Never reported in time: none, and the late report is dropped harmlessly.
    Report late;
    EXPECT_EQ(awaitCompletion<int>([&](Report done) { late = done; }, 20ms), std::nullopt);
    late(4);
}

MainTask<int> answerAfterAPass(int value) {
    auto hop = [](std::function<void(bool)> done) { runOnMain([done] { done(true); }); };
    co_await whenCalled<bool>(hop);
    co_return value;
}

MainTask<void> neverEnding(bool* ended) {
    auto never = [](std::function<void(bool)>) {};
    co_await whenCalled<bool>(never);
    *ended = true;
}

TEST(MainLoopWait, TasksGiveTheirResultOrNothingPastTheLimit) {
    MainTaskScope scope;
    EXPECT_EQ(awaitTask(scope, answerAfterAPass(7), 10min), 7);
    EXPECT_EQ(scope.running(), 0u);

    // A task that never ends: none at the limit, and it goes with its scope without running on.
    bool ended = false;
    {
        MainTaskScope owner;
        EXPECT_FALSE(awaitTask(owner, neverEnding(&ended), 20ms));
        EXPECT_EQ(owner.running(), 1u);
    }
    EXPECT_FALSE(ended);
}

}  // namespace
}  // namespace lumivane
