#pragma once

#include <atomic>
#include <memory>

#include "platform/audio/HostClock.h"

namespace lumivane::testsupport {

// A host clock that moves only when a test says so. Copies share one time.
class ManualClock {
public:
    explicit ManualClock(double start = 1000) : now_(std::make_shared<std::atomic<double>>(start)) {}

    HostClock clock() const {
        auto now = now_;
        return HostClock([now] { return now->load(); });
    }
    double now() const { return now_->load(); }
    void set(double t) { now_->store(t); }
    void advance(double seconds) { now_->store(now_->load() + seconds); }

private:
    std::shared_ptr<std::atomic<double>> now_;
};

}  // namespace lumivane::testsupport
