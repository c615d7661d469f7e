#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio/HostClock.h"
#include "platform/audio/RenderSynchronizer.h"

namespace lumivane {

// The sound output: stereo 32-bit float at the device's rate, mixing the lanes of every render
// synchroniser made on it. Two kinds stand behind one interface: the default PortAudio output device,
// and a silent output that consumes sound on a clock thread at exactly the pace a device would (used
// where no device exists: servers, CI, tests). Playback behaves the same on either.
//
// Which one open() makes: Options::kind when given; else the LUMIVANE_AUDIO environment variable
// ("silent" or "portaudio"); else PortAudio, falling back to the silent output when no device opens.
//
// Threads: every member may be called from any thread. render() is called by the output's own thread
// (the PortAudio callback or the silent clock), one call at a time.
class AudioDevice {
public:
    enum class Kind { portAudio, silent };

    struct Options {
        std::optional<Kind> kind;
        HostClock clock;
        // Silent output only: false runs no clock thread; the owner moves it with advanceTo (tests).
        bool clocked = true;
    };

    // Never null: when PortAudio can't open a device the silent output stands in.
    static std::shared_ptr<AudioDevice> open(Options options);
    static std::shared_ptr<AudioDevice> open();
    // The process's one output, opened on first use with the default options and kept while anyone
    // holds it.
    static std::shared_ptr<AudioDevice> shared();
    // The output that goes with a host clock: the shared one for the machine's clock, and for a clock
    // moved by hand a silent output on that clock that nothing moves (its owner advances it, if anyone).
    static std::shared_ptr<AudioDevice> forClock(const HostClock& clock);

    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    virtual Kind kind() const = 0;
    // True for the silent output that stands in because PortAudio could open no device; false for a
    // silent output asked for (Options::kind, LUMIVANE_AUDIO, a hand-moved clock) and for a device.
    virtual bool standsInForDevice() const { return false; }
    double sampleRate() const { return sampleRate_; }
    // Seconds from handing a sample to the output until it is heard; at most tuning::latencyCap.
    double outputLatency() const;
    const HostClock& clock() const { return clock_; }

    // A new render clock whose lanes this output plays; it is let go of when its last owner does.
    std::shared_ptr<RenderSynchronizer> makeSynchronizer();

    // Silent output moved by hand: renders every frame heard before host second h. Nothing otherwise.
    virtual void advanceTo(double /*hostTime*/) {}
    // Called after each render with the mixed frames (tests listen to the silent output with it).
    void setTap(std::function<void(const float* samples, int frames, double hostTime)> tap);

    // Mixes `frames` stereo frames heard from host second hostTime on into `out` (overwritten).
    void render(float* out, int frames, double hostTime);

protected:
    AudioDevice(HostClock clock, double sampleRate) : clock_(std::move(clock)), sampleRate_(sampleRate) {}
    void setOutputLatency(double seconds);

private:
    const HostClock clock_;
    const double sampleRate_;
    std::atomic<double> latency_{0};
    mutable std::mutex lock_;
    std::vector<std::weak_ptr<RenderSynchronizer>> synchronizers_;
    std::function<void(const float*, int, double)> tap_;
};

}  // namespace lumivane
