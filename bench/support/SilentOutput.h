#pragma once

#include <memory>

#include "platform/audio/AudioDevice.h"

namespace lumivane::benchsupport {

// A sound output that plays nothing, on the steady clock, for benchmarks of playback in real time.
inline std::shared_ptr<AudioDevice> silentOutput() {
    AudioDevice::Options options;
    options.kind = AudioDevice::Kind::silent;
    return AudioDevice::open(options);
}

}  // namespace lumivane::benchsupport
