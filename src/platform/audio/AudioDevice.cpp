/*
 * Picks the sound output and runs the mix that either kind of output calls for. Each render clears
 * the buffer, lets every living synchroniser add its lanes, then shows the result to the tap. One
 * lock covers the synchroniser list and the tap, while the latency is atomic and read without it.
 */
#include "platform/audio/AudioDevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/audio/PlaybackTuning.h"
#include "platform/audio/PortAudioDevice.h"
#include "platform/audio/SilentAudioDevice.h"

namespace lumivane {

std::shared_ptr<AudioDevice> AudioDevice::open(Options options) {
    Kind kind = Kind::portAudio;
    if (options.kind) {
        kind = *options.kind;
    } else if (const char* env = std::getenv("LUMIVANE_AUDIO")) {
        // Any other value, "portaudio" included, leaves the PortAudio default in place.
        if (std::string_view(env) == "silent") kind = Kind::silent;
    }
    if (kind == Kind::portAudio) {
        if (auto device = PortAudioDevice::open(options.clock)) return device;
        return std::make_shared<SilentAudioDevice>(options.clock, options.clocked, true);
    }
    return std::make_shared<SilentAudioDevice>(options.clock, options.clocked);
}

std::shared_ptr<AudioDevice> AudioDevice::open() { return open(Options{}); }

std::shared_ptr<AudioDevice> AudioDevice::shared() {
    static std::mutex lock;
    static std::weak_ptr<AudioDevice> current;
    // Held while the device opens, so two threads asking first get the same output. The weak
    // pointer lets the output close with its last holder, and a later call opens a new one.
    std::lock_guard guard(lock);
    auto device = current.lock();
    if (!device) {
        device = open();
        current = device;
    }
    return device;
}

std::shared_ptr<AudioDevice> AudioDevice::forClock(const HostClock& clock) {
    if (!clock.isManual()) return shared();
    Options options;
    options.kind = Kind::silent;
    options.clock = clock;
    options.clocked = false;
    return open(options);
}

double AudioDevice::outputLatency() const { return latency_.load(std::memory_order_relaxed); }

void AudioDevice::setOutputLatency(double seconds) {
    latency_.store(std::clamp(seconds, 0.0, tuning::latencyCap), std::memory_order_relaxed);
}

std::shared_ptr<RenderSynchronizer> AudioDevice::makeSynchronizer() {
    auto synchronizer = std::make_shared<RenderSynchronizer>(clock_);
    std::lock_guard guard(lock_);
    // Dead entries are swept only here; render() merely skips them.
    std::erase_if(synchronizers_, [](const auto& s) { return s.expired(); });
    synchronizers_.push_back(synchronizer);
    return synchronizer;
}

void AudioDevice::setTap(std::function<void(const float*, int, double)> tap) {
    std::lock_guard guard(lock_);
    tap_ = std::move(tap);
}

void AudioDevice::render(float* out, int frames, double hostTime) {
    // Lanes add to the buffer, so it must start at zero. A negative frame count becomes 0 before
    // the cast, which would otherwise make it a huge size.
    std::memset(out, 0, sizeof(float) * 2 * static_cast<std::size_t>(std::max(frames, 0)));
    std::lock_guard guard(lock_);
    for (const auto& weak : synchronizers_)
        if (auto synchronizer = weak.lock()) synchronizer->mix(out, frames, hostTime, sampleRate_);
    // The tap runs with lock_ held, so it must not call setTap or makeSynchronizer on this device.
    if (tap_) tap_(out, frames, hostTime);
}

}  // namespace lumivane
