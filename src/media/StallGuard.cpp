/*
 * Runs the periodic checks that end a blocked media read. Guards with a timer register an entry
 * with one shared thread, which calls check() on those that are due; check() compares the time
 * since the last touch() with the limit and cancels the reader. The guard's lock_ and the
 * watchdog's mutex_ are never held together: stop() and check() take the timer id out under lock_,
 * release it, and only then call remove().
 */
#include "media/StallGuard.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>
#include <vector>

namespace lumivane {

namespace {

using SteadyClock = std::chrono::steady_clock;

double steadySeconds() {
    return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

// The repeating timers of every guard, served by one thread made on first use. A timer holds its guard
// weakly; firings run without the watchdog's lock held, so a guard may be stopped or let go of (and end on
// this thread) from inside its own check.
class Watchdog {
public:
    static Watchdog& shared() {
        static Watchdog* watchdog = new Watchdog();  // lives until the process ends, like its thread
        return *watchdog;
    }

    std::uint64_t add(std::weak_ptr<StallGuard> guard, double interval) {
        const auto period = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(interval));
        std::lock_guard<std::mutex> hold(mutex_);
        // Ids are never reused, so a late remove() can't hit another guard's timer.
        const std::uint64_t id = ++lastId_;
        timers_[id] = Timer{std::move(guard), SteadyClock::now() + period, period};
        // The thread may be asleep until a later due time, or with no timer at all; waking it
        // makes it work out the earliest one again.
        changed_.notify_one();
        return id;
    }

    // An unknown id is harmless. A firing already collected by run() may still reach the guard
    // afterwards; check() then returns because watching_ is false.
    void remove(std::uint64_t id) {
        std::lock_guard<std::mutex> hold(mutex_);
        timers_.erase(id);
    }

private:
    struct Timer {
        std::weak_ptr<StallGuard> guard;
        SteadyClock::time_point due;
        SteadyClock::duration period;
    };

    Watchdog() {
        std::thread([this] { run(); }).detach();
    }

    void run() {
        pthread_setname_np(pthread_self(), "lumivane.stall");
        std::vector<std::weak_ptr<StallGuard>> firing;
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            if (timers_.empty()) {
                changed_.wait(hold);
                continue;
            }
            auto next = timers_.begin()->second.due;
            for (const auto& [id, timer] : timers_) next = std::min(next, timer.due);
            if (SteadyClock::now() < next) {
                changed_.wait_until(hold, next);
                continue;
            }
            const auto now = SteadyClock::now();
            // A late thread fires a timer once, not once per missed period: due 10, period 2 and
            // now 15 move due through 12 and 14 to 16, with one firing.
            for (auto& [id, timer] : timers_) {
                if (timer.due > now) continue;
                firing.push_back(timer.guard);
                while (timer.due <= now) timer.due += timer.period;
            }
            // check() can call remove() on this very thread, which would deadlock on mutex_ if it
            // were still held.
            hold.unlock();
            for (const auto& weak : firing)
                if (auto guard = weak.lock()) guard->check();
            firing.clear();  // a guard whose last holder let go during its check ends here
            hold.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::uint64_t, Timer> timers_;
    std::uint64_t lastId_ = 0;
};

}  // namespace

StallGuard::StallGuard(PrivateTag, std::function<void()> cancelReader, double timeout, Options options)
    : cancelReader_(std::move(cancelReader)),
      timeout_(timeout),
      clock_(options.clock ? std::move(options.clock) : Clock(steadySeconds)) {
    last_ = clock_();
}

std::shared_ptr<StallGuard> StallGuard::start(std::function<void()> cancelReader, double timeout, Options options) {
    // Read before options is moved from below.
    const bool timer = options.timer;
    const double interval = options.interval > 0 ? options.interval : 2.0;
    auto guard = std::make_shared<StallGuard>(PrivateTag{}, std::move(cancelReader), timeout, std::move(options));
    if (timer) {
        const std::uint64_t id = Watchdog::shared().add(guard, interval);
        std::lock_guard<std::mutex> hold(guard->lock_);
        guard->timer_ = id;
    }
    return guard;
}

// May run on the watchdog thread, when run() held the last reference; mutex_ is free at that
// point.
StallGuard::~StallGuard() {
    if (timer_) Watchdog::shared().remove(*timer_);
}

double StallGuard::now() const { return clock_(); }

void StallGuard::touch() {
    const double time = now();
    std::lock_guard<std::mutex> hold(lock_);
    last_ = time;
    resting_ = false;
}

void StallGuard::rest() {
    std::lock_guard<std::mutex> hold(lock_);
    resting_ = true;
}

void StallGuard::stop() {
    std::optional<std::uint64_t> timer;
    {
        std::lock_guard<std::mutex> hold(lock_);
        watching_ = false;
        timer.swap(timer_);
    }
    if (timer) Watchdog::shared().remove(*timer);
}

void StallGuard::check() {
    const double time = now();
    std::optional<std::uint64_t> timer;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // With a limit of 15 and last_ at 100, time 115 returns here and 115.1 goes on to cancel.
        if (!watching_ || resting_ || !(time - last_ > timeout_)) return;
        // Detected once: whoever gets here first cancels, and the guard stops watching.
        stalled_ = true;
        watching_ = false;
        timer.swap(timer_);
    }
    // stalled_ is already set, so a loop woken by the cancel sees why its read ended, and lock_ is
    // free for its call to stop().
    if (cancelReader_) cancelReader_();
    if (timer) Watchdog::shared().remove(*timer);
}

bool StallGuard::watching() const {
    std::lock_guard<std::mutex> hold(lock_);
    return watching_;
}

bool StallGuard::stalled() const {
    std::lock_guard<std::mutex> hold(lock_);
    return stalled_;
}

}  // namespace lumivane
