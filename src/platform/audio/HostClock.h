#pragma once

#include <functional>

namespace lumivane {

// The machine's monotonic host clock in seconds, the one clock that playback schedules picture and
// sound on. A value: it wraps a source of seconds so that tests can move time by hand; the default
// source is std::chrono::steady_clock. Any thread.
class HostClock {
public:
    HostClock() = default;
    explicit HostClock(std::function<double()> source) : source_(std::move(source)) {}

    double now() const { return source_ ? source_() : steadyNow(); }
    // Whether time is moved by hand (a test clock) rather than read from the machine.
    bool isManual() const { return static_cast<bool>(source_); }

    static double steadyNow();

private:
    std::function<double()> source_;
};

}  // namespace lumivane
