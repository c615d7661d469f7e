#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/av/ReverseFrames.h"

namespace lumivane::testsupport {

// Holds every decoding pass of a reversed-frame source before it decodes, until let go: decoding then
// takes as long as a check wants. Let go when this goes.
class HeldPasses {
public:
    explicit HeldPasses(ReverseFrames& frames) : frames_(frames) {
        frames.setBeforePass([gate = gate_] {
            std::unique_lock hold(gate->lock);
            ++gate->arrived;
            gate->changed.notify_all();
            gate->changed.wait(hold, [&] { return gate->open; });
        });
    }
    ~HeldPasses() {
        letGo();
        frames_.setBeforePass({});
    }
    HeldPasses(const HeldPasses&) = delete;
    HeldPasses& operator=(const HeldPasses&) = delete;

    // Waits until `count` passes have come to be held (a guard against hanging, not a deadline).
    bool waitForPasses(int count) {
        std::unique_lock hold(gate_->lock);
        return gate_->changed.wait_for(hold, std::chrono::minutes(5), [&] { return gate_->arrived >= count; });
    }
    void letGo() {
        std::lock_guard hold(gate_->lock);
        gate_->open = true;
        gate_->changed.notify_all();
    }

private:
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        int arrived = 0;
        bool open = false;
    };
    ReverseFrames& frames_;
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

}  // namespace lumivane::testsupport
