#include "platform/audio/SilentAudioDevice.h"

#include <pthread.h>

#include <chrono>
#include <cmath>

#include "platform/audio/PlaybackTuning.h"

namespace lumivane {

SilentAudioDevice::SilentAudioDevice(HostClock clock, bool clocked, bool standsIn)
    : AudioDevice(std::move(clock), tuning::outputRate), standsIn_(standsIn), origin_(this->clock().now()) {
    setOutputLatency(tuning::silentLatency);
    buffer_.resize(static_cast<std::size_t>(std::ceil(tuning::outputRate * tuning::silentPeriod)) * 2);
    if (clocked) thread_ = std::thread([this] { run(); });
}

SilentAudioDevice::~SilentAudioDevice() {
    {
        std::lock_guard guard(stopLock_);
        stopping_ = true;
    }
    stopWake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SilentAudioDevice::advanceTo(double hostTime) { renderUntil(hostTime); }

// Renders every frame heard before host second h + latency, i.e. whose time to be handed over has come.
void SilentAudioDevice::renderUntil(double hostTime) {
    std::lock_guard guard(renderLock_);
    const double rate = sampleRate();
    const auto due = static_cast<std::int64_t>(std::floor((hostTime - origin_) * rate));
    const auto piece = static_cast<std::int64_t>(buffer_.size() / 2);
    // After a stall (a suspended machine, a stopped process) a device would have skipped the sound it
    // missed: so does this one, rather than rendering it all at once.
    if (due - rendered_ > static_cast<std::int64_t>(rate)) rendered_ = due - piece;
    while (rendered_ < due) {
        const int frames = static_cast<int>(std::min(piece, due - rendered_));
        render(buffer_.data(), frames, origin_ + outputLatency() + rendered_ / rate);
        rendered_ += frames;
    }
}

void SilentAudioDevice::run() {
    pthread_setname_np(pthread_self(), "lumivane.silent");
    const auto period = std::chrono::duration<double>(tuning::silentPeriod);
    auto next = std::chrono::steady_clock::now();
    std::unique_lock lock(stopLock_);
    while (!stopping_) {
        lock.unlock();
        renderUntil(clock().now());
        lock.lock();
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        stopWake_.wait_until(lock, next, [this] { return stopping_; });
    }
}

}  // namespace lumivane
