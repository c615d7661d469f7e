#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "support/ManualClock.h"

namespace lumivane::testsupport {

// A silent sound output on a hand-moved clock, moved by the test, that keeps everything it "played":
// each frame's left and right sample and the host second it was heard at.
struct SilentOutput {
    ManualClock time;
    std::shared_ptr<AudioDevice> device;
    std::mutex lock;
    std::vector<float> left, right;
    std::vector<double> hosts;

    SilentOutput() {
        device = AudioDevice::forClock(time.clock());  // a hand-moved clock gets a silent output of its own
        device->setTap([this, rate = device->sampleRate()](const float* s, int frames, double host) {
            std::lock_guard guard(lock);
            for (int i = 0; i < frames; ++i) {
                left.push_back(s[2 * i]);
                right.push_back(s[2 * i + 1]);
                hosts.push_back(host + i / rate);
            }
        });
    }
    // Index of the first frame heard at or after host second h (call with `lock` held or when idle).
    std::size_t indexAt(double h) const {
        std::size_t i = 0;
        while (i < hosts.size() && hosts[i] < h - 1e-9) ++i;
        return i;
    }
    // The left sample heard at host second h.
    float at(double h) {
        std::lock_guard guard(lock);
        const std::size_t i = indexAt(h);
        return i < left.size() ? left[i] : 0.0f;
    }
};

}  // namespace lumivane::testsupport
