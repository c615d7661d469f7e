#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace lumivane {

// The output of a machine without sound: it mixes like a device and throws the sound away, at exactly
// the pace of the host clock. Frame n is heard at host second origin + n / rate and is rendered
// tuning::silentLatency before that, in pieces every tuning::silentPeriod. Clocked, a thread of its
// own does this; unclocked, advanceTo does it when the owner says so.
class SilentAudioDevice : public AudioDevice {
public:
    // standsIn: made because no sound device could be opened (standsInForDevice).
    SilentAudioDevice(HostClock clock, bool clocked, bool standsIn = false);
    ~SilentAudioDevice() override;

    Kind kind() const override { return Kind::silent; }
    bool standsInForDevice() const override { return standsIn_; }
    void advanceTo(double hostTime) override;

private:
    void run();
    void renderUntil(double hostTime);

    const bool standsIn_;
    std::mutex renderLock_;  // one render at a time
    double origin_;
    std::int64_t rendered_ = 0;  // frames rendered so far
    std::vector<float> buffer_;

    std::mutex stopLock_;
    std::condition_variable stopWake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace lumivane
