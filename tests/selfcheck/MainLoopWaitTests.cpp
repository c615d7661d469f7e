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

}  // namespace
}  // namespace lumivane
