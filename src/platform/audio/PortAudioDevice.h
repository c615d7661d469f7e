#pragma once

#include <memory>

#include "platform/audio/AudioDevice.h"

namespace lumivane {

// The default output device through PortAudio: stereo float at the device's preferred rate (48 kHz
// when it states none), its callback running the mixer. The host time of each callback's first frame is
// the monotonic clock now plus the time PortAudio says the frame still takes to reach the speaker
// (its own latency figure when it gives no time stamps). The output latency is the stream's.
class PortAudioDevice : public AudioDevice {
public:
    // None when PortAudio has no output device or the stream doesn't open or start.
    static std::shared_ptr<PortAudioDevice> open(HostClock clock);
    ~PortAudioDevice() override;

    Kind kind() const override { return Kind::portAudio; }

    struct Stream;

private:
    PortAudioDevice(HostClock clock, double rate);
    std::unique_ptr<Stream> stream_;
};

}  // namespace lumivane
