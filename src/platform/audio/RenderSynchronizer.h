#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio/AudioLane.h"
#include "platform/audio/HostClock.h"

namespace lumivane {

// A render clock and the lanes that play against it, the counterpart of a sample-buffer render
// synchroniser. Render time is a line over host time: render(h) = anchor render + (h − anchor host) ×
// rate. Setting the rate at a host time starts (or stops) every lane on that exact instant, and until
// then render time stands at the time given; the output device plays each lane's sound when its render
// time comes round, and keeps the line in step with its own sample clock.
//
// Threads: every member may be called from any thread. mix() is the output's, one call at a time.
class RenderSynchronizer {
public:
    explicit RenderSynchronizer(HostClock clock = {}) : clock_(std::move(clock)) {}
    RenderSynchronizer(const RenderSynchronizer&) = delete;
    RenderSynchronizer& operator=(const RenderSynchronizer&) = delete;

    const HostClock& clock() const { return clock_; }

    // From host second `hostTime` on, render time runs at `rate` from `renderTime`. Lanes are heard
    // only from that instant: before it the output stays silent.
    void setRate(double rate, double renderTime, double hostTime);
    // Changes the rate now, from the current render time (0 stops the clock where it stands).
    void setRate(double rate);
    double rate() const;
    // The render time heard at host second h, and now.
    double renderTime(double hostTime) const;
    double currentTime() const { return renderTime(clock_.now()); }
    // The host second at which render second r is heard; none while the clock stands.
    std::optional<double> hostTime(double renderTime) const;

    void addLane(std::shared_ptr<AudioLane> lane);
    void removeLane(const AudioLane* lane);
    std::size_t laneCount() const;

    // Output side: adds the lanes' sound for `frames` output frames, the first heard at host second
    // hostTime, the others 1 / deviceRate apart.
    void mix(float* out, int frames, double hostTime, double deviceRate);

private:
    const HostClock clock_;
    mutable std::mutex lock_;
    double rate_ = 0;
    double hostAnchor_ = 0;
    double renderAnchor_ = 0;
    double startHost_ = 0;        // the instant the current run began; silence before it
    std::uint64_t generation_ = 0;  // raised by every setRate
    std::vector<std::shared_ptr<AudioLane>> lanes_;

    // The mixer's own continuation: render second of the next frame it will play.
    bool following_ = false;
    std::uint64_t followedGeneration_ = 0;
    double nextRender_ = 0;
};

}  // namespace lumivane
