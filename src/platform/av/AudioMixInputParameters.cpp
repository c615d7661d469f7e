/*
 * Keeps one track's volume changes as ramps sorted by start and evaluates them, either at a single
 * time or over a run of evenly spaced samples. A plain volume setting is stored as a ramp of no
 * length, so points and ramps share one list and one lookup. Both ways of reading begin at the
 * latest ramp already started, with index -1 standing for the stretch before the first one.
 */
#include "platform/av/AudioMixInputParameters.h"

#include <algorithm>
#include <cmath>

namespace lumivane::av {

void AudioMixInputParameters::setVolume(float volume, MediaTime at) {
    setVolumeRamp(volume, volume, MediaTimeRange{at, MediaTime{0, at.timescale}});
}

void AudioMixInputParameters::setVolumeRamp(float startVolume, float endVolume, MediaTimeRange range) {
    // The search lands behind ramps with an equal start, so the last one inserted at a given time
    // governs from there. The binary search in rampAt relies on this order.
    const auto after = std::upper_bound(ramps_.begin(), ramps_.end(), range.start,
                                        [](const MediaTime& t, const VolumeRamp& r) { return t < r.range.start; });
    ramps_.insert(after, VolumeRamp{range, startVolume, endVolume});
}

std::ptrdiff_t AudioMixInputParameters::rampAt(double t) const {
    const auto after = std::upper_bound(ramps_.begin(), ramps_.end(), t,
                                        [](double time, const VolumeRamp& r) { return time < r.range.start.seconds(); });
    return (after - ramps_.begin()) - 1;
}

namespace {

float level(const VolumeRamp& ramp, double t) {
    const double start = ramp.range.start.seconds();
    const double length = ramp.range.duration.seconds();
    // Catches ramps of no length before the division below. A ramp from 0 to 1 over seconds 2 to 4
    // gives x = 0.5 at t = 3, and holds 1 from second 4 on.
    if (!(length > 0) || t >= start + length) return ramp.endVolume;
    const double x = (t - start) / length;
    return float(ramp.startVolume + (double(ramp.endVolume) - ramp.startVolume) * x);
}

}  // namespace

float AudioMixInputParameters::volumeAt(double t) const {
    const std::ptrdiff_t i = rampAt(t);
    return i < 0 ? 1.0f : level(ramps_[std::size_t(i)], t);
}

void AudioMixInputParameters::volumes(double start, double rate, float* out, std::size_t count) const {
    if (ramps_.empty()) {
        std::fill(out, out + count, 1.0f);
        return;
    }
    std::ptrdiff_t i = rampAt(start);
    const std::ptrdiff_t last = std::ptrdiff_t(ramps_.size()) - 1;
    std::size_t k = 0;
    while (k < count) {
        // The stretch up to where the next ramp starts is governed by ramp i alone.
        const double next = i < last ? ramps_[std::size_t(i + 1)].range.start.seconds() : 0;
        std::size_t until = count;
        if (i < last) {
            const double frames = (next - start) * rate;
            // With start 0, rate 4 and next 1, frames is 4, so samples 0 to 3 stay with ramp i. A
            // next start already reached leaves an empty stretch, which steps past ramps sharing a
            // start.
            until = frames <= double(k) ? k : std::min(count, std::size_t(std::ceil(frames)));
            // A sample exactly at the next start belongs to the next ramp.
            while (until > k && start + double(until - 1) / rate >= next) --until;
        }
        if (i < 0) {
            std::fill(out + k, out + until, 1.0f);
        } else {
            const VolumeRamp& ramp = ramps_[std::size_t(i)];
            const double rampStart = ramp.range.start.seconds();
            const double length = ramp.range.duration.seconds();
            std::size_t j = k;
            if (length > 0) {
                // Along the ramp the volume is a line in the sample index.
                const double rise = double(ramp.endVolume) - ramp.startVolume;
                // The line's value extended back to sample 0, which may lie before the ramp, so
                // that j can count from `start`.
                const double at0 = ramp.startVolume + rise * (start - rampStart) / length;
                const double perSample = rise / (length * rate);
                for (; j < until; ++j) {
                    if (start + double(j) / rate >= rampStart + length) break;
                    out[j] = float(at0 + perSample * double(j));
                }
            }
            std::fill(out + j, out + until, ramp.endVolume);
        }
        k = until;
        // Samples are left only when a next ramp cut the stretch short, so i stays within the
        // list.
        if (k < count) ++i;
    }
}

}  // namespace lumivane::av
