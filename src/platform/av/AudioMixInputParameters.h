#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/av/MediaTime.h"

namespace lumivane::av {

// One change of a track's volume: from startVolume to endVolume, linearly, over the range; a range of
// no length sets the volume from its start on.
struct VolumeRamp {
    MediaTimeRange range;
    float startVolume = 1;
    float endVolume = 1;

    friend bool operator==(const VolumeRamp&, const VolumeRamp&) = default;
};

// The level automation of one composition audio track in a mix. The volume is 1 until the first
// point or ramp; between and after ramps it holds the last value set. Speed changes of the track's
// segments always keep the pitch (time stretching, never varispeed).
//
// Built on one thread, then read from any thread once the mix is shared.
class AudioMixInputParameters {
public:
    explicit AudioMixInputParameters(std::int32_t trackID) : trackID_(trackID) {}

    std::int32_t trackID() const { return trackID_; }

    // The volume from `at` on.
    void setVolume(float volume, MediaTime at);
    // A linear ramp over the range. Ramps are kept in order of their start; one set at the same start
    // as an earlier one follows it.
    void setVolumeRamp(float startVolume, float endVolume, MediaTimeRange range);

    // Points (ramps of no length) and ramps in time order.
    const std::vector<VolumeRamp>& volumeRamps() const { return ramps_; }
    // A copy holding only the first `count` ramps.
    AudioMixInputParameters leading(std::size_t count) const {
        AudioMixInputParameters copy(trackID_);
        copy.ramps_.assign(ramps_.begin(), ramps_.begin() + static_cast<std::ptrdiff_t>(std::min(count, ramps_.size())));
        return copy;
    }

    // The volume at composition second t.
    float volumeAt(double t) const;
    // The volumes at the `count` times start + i ÷ rate (composition seconds), walking the ramps once.
    void volumes(double start, double rate, float* out, std::size_t count) const;

    friend bool operator==(const AudioMixInputParameters&, const AudioMixInputParameters&) = default;

private:
    // The index of the last ramp starting at or before t, or -1.
    std::ptrdiff_t rampAt(double t) const;

    std::int32_t trackID_;
    std::vector<VolumeRamp> ramps_;
};

}  // namespace lumivane::av
