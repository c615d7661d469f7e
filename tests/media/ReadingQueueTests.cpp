#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "media/ReadingQueue.h"

namespace lumivane {
namespace {

using testsupport::spinUntil;

// Five blocking reads that each wait until the test lets them finish, logging when they start and when
// their caller is resumed.
class Reads {
public:
    void start(int count) {
        for (int i = 0; i < count; ++i) {
            ReadingQueue::run<int>(
                [this, i] {
                    note("start " + std::to_string(i));
                    std::unique_lock<std::mutex> hold(mutex_);
                    ++running_;
                    most_ = std::max(most_, running_);
                    released_.wait(hold, [&] { return tokens_ > 0; });
                    --tokens_;
                    --running_;
                    return i * 10;
                },
                [this, i](int result) {
                    note("resume " + std::to_string(i));
                    std::lock_guard<std::mutex> hold(mutex_);
                    results_.push_back({i, result});
                });
        }
    }
    // Lets n of the running reads finish.
    void release(int n) {
        std::lock_guard<std::mutex> hold(mutex_);
        tokens_ += n;
        released_.notify_all();
    }
    int started() {
        std::lock_guard<std::mutex> hold(mutex_);
        return static_cast<int>(std::count_if(log_.begin(), log_.end(), [](auto& e) { return e.starts_with("start"); }));
    }
    // Where the nth event (from 1) starting with `kind` stands in the log.
    std::size_t position(const std::string& kind, int nth) {
        std::lock_guard<std::mutex> hold(mutex_);
        for (std::size_t i = 0; i < log_.size(); ++i)
            if (log_[i].starts_with(kind) && --nth == 0) return i;
        return log_.size();
    }
    int most() {
        std::lock_guard<std::mutex> hold(mutex_);
        return most_;
    }
    std::vector<std::pair<int, int>> results() {
        std::lock_guard<std::mutex> hold(mutex_);
        return results_;
    }

private:
    void note(std::string event) {
        std::lock_guard<std::mutex> hold(mutex_);
        log_.push_back(std::move(event));
    }
    std::mutex mutex_;
    std::condition_variable released_;
    std::vector<std::string> log_;
    std::vector<std::pair<int, int>> results_;
    int running_ = 0, most_ = 0, tokens_ = 0;
};

TEST(ReadingQueue, RunsAtMostThreeReadsAtOnce) {
    Reads reads;
    reads.start(5);
    ASSERT_TRUE(spinUntil([&] { return reads.started() == 3; }, 60000));
    // Nothing more starts while the three hold their permits.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(reads.started(), 3);

    reads.release(1);
    ASSERT_TRUE(spinUntil([&] { return reads.started() == 4; }, 60000));
    reads.release(4);
    ASSERT_TRUE(spinUntil([&] { return reads.results().size() == 5; }, 60000));

    EXPECT_EQ(reads.most(), 3);
    // The fourth read got the permit the first one gave back after resuming its caller.
    EXPECT_LT(reads.position("resume", 1), reads.position("start", 4));
    for (auto [index, result] : reads.results()) EXPECT_EQ(result, index * 10);
}

}  // namespace
}  // namespace lumivane
