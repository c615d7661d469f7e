#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/StallGuard.h"
#include "platform/av/MediaFile.h"

namespace lumivane {

// The sound overview of one file: four parallel arrays of levels, value i covering source time
// i / peaksPerSecond up to (i + 1) / peaksPerSecond. Levels are linear sample magnitudes (1 = full scale).
struct Waveform {
    static constexpr double defaultPeaksPerSecond = 200;

    double peaksPerSecond = defaultPeaksPerSecond;
    std::vector<float> peaks;  // largest absolute sample over all channels
    std::vector<float> left;   // largest absolute sample of channel 0
    std::vector<float> right;  // of channel 1, or of channel 0 for mono sound
    std::vector<float> rms;    // root mean square of the per-frame largest absolute sample

    std::size_t count() const { return peaks.size(); }
    // The same levels back to front, for reversed clips.
    Waveform reversed() const;

    friend bool operator==(const Waveform&, const Waveform&) = default;
};

// Reads the whole sound of `track` once, in order, and measures it at `peaksPerSecond` values per second
// at the track's own rate and channel count. A bucket still open at the end is dropped. Nothing when the
// sound can't be read, the read fails or stalls (no progress for StallGuard::readTimeout seconds), or not
// one bucket was filled. Blocks; any thread.
std::optional<Waveform> computeWaveform(const std::string& path, const av::TrackInfo& track, double peaksPerSecond,
                                        StallGuard::Options guard = {});

// The ".wave" cache file: little-endian, no padding: "LVWF", version 1 (UInt32), peaksPerSecond (Float64),
// n (UInt32), then peaks, left, right and rms as n Float32 each; exactly 20 + 16·n bytes.
// Nothing when the file is missing, foreign, damaged, of another version, empty, of the wrong length or
// with a rate that isn't a positive number.
// Any thread.
std::optional<Waveform> readWaveformFile(const std::filesystem::path& path);
// The same from the file's bytes.
std::optional<Waveform> decodeWaveformFile(std::string_view bytes);
// Writes atomically; nothing is written when the arrays differ in length or hold more values than the
// format can count. Failures are not reported. Any thread.
void writeWaveformFile(const Waveform& waveform, const std::filesystem::path& path);

}  // namespace lumivane
