#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace lumivane {

// A watchdog for one blocking media read. The reading loop reports progress with touch() after every
// buffer it takes; when no progress has been reported for longer than the time limit, the guard cancels
// the reader once, so the loop ends instead of waiting for ever. It then stops watching.
//
// The guard holds the reader weakly and its timer holds the guard weakly: neither keeps the other alive.
// A guard let go of without stop() stops watching by itself.
//
// Threads: touch(), stop() and check() may be called from any thread. Checks run every `interval`
// seconds on one process-wide watchdog thread; the reader's cancel() is called there, never under the
// guard's lock, and must be safe to call while another thread is blocked reading.
// How a StallGuard watches. Declared outside the class so that `Options options = {}` can be a default
// argument inside it (some compilers refuse a nested class's member initialisers there).
struct StallGuardOptions {
    using Clock = std::function<double()>;

    double interval = 2.0;  // seconds between checks
    Clock clock;            // the steady clock when empty
    bool timer = true;      // false: no timer; whoever holds the guard calls check() itself
};

class StallGuard : public std::enable_shared_from_this<StallGuard> {
    struct PrivateTag {};

public:
    // Seconds on a steady scale. Tests hand in their own.
    using Clock = StallGuardOptions::Clock;
    using Options = StallGuardOptions;

    // The time limit every media read uses.
    static constexpr double readTimeout = 15.0;

    // Starts watching `reader` at once (make it right after the reader has started reading). Reader is any
    // type with a cancel() member.
    template <class Reader>
    static std::shared_ptr<StallGuard> watch(const std::shared_ptr<Reader>& reader, double timeout,
                                             Options options = {}) {
        std::weak_ptr<Reader> weak = reader;
        return start(
            [weak] {
                if (auto held = weak.lock()) held->cancel();
            },
            timeout, std::move(options));
    }

    StallGuard(PrivateTag, std::function<void()> cancelReader, double timeout, Options options);
    ~StallGuard();
    StallGuard(const StallGuard&) = delete;
    StallGuard& operator=(const StallGuard&) = delete;

    // Progress: the last-progress time becomes now, and the guard watches again after rest().
    void touch();
    // The loop is busy with what it read, not reading: no stall is seen until the next touch(), however
    // long that work takes.
    void rest();
    // Ends the watching; calling it again does nothing.
    void stop();
    // One firing of the timer: when more than the time limit has passed since the last progress (equal is
    // not enough), cancels the reader and stops. Does nothing once stopped.
    void check();

    bool watching() const;
    // True once a stall was detected and the reader cancelled.
    bool stalled() const;

private:
    static std::shared_ptr<StallGuard> start(std::function<void()> cancelReader, double timeout, Options options);
    double now() const;

    const std::function<void()> cancelReader_;
    const double timeout_;
    const Clock clock_;

    mutable std::mutex lock_;
    double last_ = 0;                      // when progress was last reported
    bool watching_ = true;
    bool resting_ = false;                 // between rest() and the next touch()
    bool stalled_ = false;
    std::optional<std::uint64_t> timer_;  // the watchdog's entry while a timer runs
};

}  // namespace lumivane
