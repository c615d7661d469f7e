/*
 * Measures a track's sound into four level arrays and stores them in a compact binary file.
 * computeWaveform() pulls buffers from the reader into Buckets, which folds frames into running
 * levels and appends one value to each array whenever a bucket fills, while a StallGuard cancels a
 * read that hangs. decodeWaveformFile() and writeWaveformFile() share one layout, so field order
 * and offsets must change in both together.
 */
#include "media/Waveform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/av/MediaReader.h"
#include "platform/files/AtomicFile.h"

namespace lumivane {

static_assert(std::endian::native == std::endian::little, "waveform files are read and written as stored in memory");

namespace {

constexpr std::uint32_t waveMagic = 0x4657564C;  // "LVWF"
constexpr std::uint32_t waveVersion = 1;
// Magic 4, version 4, rate 8 and count 4 bytes.
constexpr std::size_t headerBytes = 20;
// Each value takes 16 bytes, one float in each of the four arrays.
constexpr std::uint64_t largestWaveFile = headerBytes + 16ull * std::numeric_limits<std::uint32_t>::max();

// A NaN in `a` loses, since the comparison is false. Callers pass the new sample as `a` and the
// running maximum as `b`, so a NaN sample is skipped; swapping them would let it through.
inline float larger(float a, float b) { return a > b ? a : b; }

// Levels of the frames of one stretch, folded into the running accumulators. Channels is a template
// argument for the common layouts so the inner loops unroll; 0 means "read it from the argument".
template <int FixedChannels>
void fold(const float* samples, std::int64_t frames, int channelCount, int right, float& peak, float& left,
          float& rightLevel, float& sumSq) {
    const int channels = FixedChannels > 0 ? FixedChannels : channelCount;
    // Local copies keep the compiler from reloading after each write, as the float references
    // could alias the samples.
    float p = peak, l = left, r = rightLevel, s = sumSq;
    for (std::int64_t i = 0; i < frames; ++i) {
        const float* frame = samples + i * channels;
        float m = 0;
        for (int c = 0; c < channels; ++c) m = larger(std::fabs(frame[c]), m);
        p = larger(m, p);
        // One value per frame, not per channel: a frame of 0.5 and -0.8 adds 0.64 here, while left
        // sees 0.5 and right 0.8.
        s += m * m;
        l = larger(std::fabs(frame[0]), l);
        r = larger(std::fabs(frame[right]), r);
    }
    peak = p;
    left = l;
    rightLevel = r;
    sumSq = s;
}

// Cuts sound into buckets of rate / peaksPerSecond frames. Buckets span buffers; at a rate that doesn't
// divide evenly the fractional part carries over, so 44.1 kHz at 200 per second alternates buckets of
// 221 and 220 frames.
class Buckets {
public:
    explicit Buckets(double peaksPerSecond) { out_.peaksPerSecond = peaksPerSecond; }

    void add(const float* samples, std::int64_t frames, int channels, double rate) {
        if (!(rate > 0) || !std::isfinite(rate) || frames < 1) return;
        channels = std::max(channels, 1);
        const double size = rate / out_.peaksPerSecond;
        // The small slack keeps rounding in the carried fraction from holding a full bucket open
        // for one more frame.
        const double threshold = size - 0.000001;
        const int right = std::min(channels, 2) - 1;
        std::int64_t pos = 0;
        while (pos < frames) {
            // At 44100 / 200 = 220.5 the first bucket needs 221 frames and leaves 0.5 over; the
            // next needs ceil(220.5 - 0.5) = 220 and leaves 0.
            const double need = std::ceil(size - filled_);
            const std::int64_t rest = frames - pos;
            // Compared as doubles first, so a need too large for an integer is never cast. Taking
            // at least one frame guarantees that the loop advances.
            const std::int64_t take = need >= static_cast<double>(rest) ? rest : std::max<std::int64_t>(1, static_cast<std::int64_t>(need));
            const float* at = samples + pos * channels;
            switch (channels) {
                case 1: fold<1>(at, take, 1, right, peak_, left_, right_, sumSq_); break;
                case 2: fold<2>(at, take, 2, right, peak_, left_, right_, sumSq_); break;
                default: fold<0>(at, take, channels, right, peak_, left_, right_, sumSq_); break;
            }
            pos += take;
            filled_ += static_cast<double>(take);
            if (filled_ >= threshold) close(size);
        }
    }

    bool empty() const { return out_.peaks.empty(); }
    // Moves the arrays out, so it must be the last call.
    Waveform take() { return std::move(out_); }

private:
    void close(double size) {
        out_.peaks.push_back(peak_);
        out_.rms.push_back(std::sqrt(sumSq_ / static_cast<float>(std::max(filled_, 1.0))));
        out_.left.push_back(left_);
        out_.right.push_back(right_);
        // Subtracting the size instead of zeroing carries the fraction into the next bucket.
        filled_ -= size;
        peak_ = left_ = right_ = sumSq_ = 0;
    }

    Waveform out_;
    double filled_ = 0;  // frames counted into the open bucket, with the fractional carry
    float peak_ = 0, left_ = 0, right_ = 0, sumSq_ = 0;
};

void appendBytes(std::string& bytes, const void* data, std::size_t size) {
    bytes.append(static_cast<const char*>(data), size);
}

// Copies because the offset may not be aligned for T. There is no bounds check: the caller must
// have checked the length.
template <class T>
T valueAt(std::string_view bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::vector<float> floatsAt(std::string_view bytes, std::size_t offset, std::size_t count) {
    std::vector<float> values(count);
    std::memcpy(values.data(), bytes.data() + offset, count * sizeof(float));
    return values;
}

}  // namespace

Waveform Waveform::reversed() const {
    // Only time is turned round; left and right keep their channels. The order here must match the
    // order of the struct's fields.
    Waveform copy{peaksPerSecond, {peaks.rbegin(), peaks.rend()}, {left.rbegin(), left.rend()},
                  {right.rbegin(), right.rend()}, {rms.rbegin(), rms.rend()}};
    return copy;
}

std::optional<Waveform> computeWaveform(const std::string& path, const av::TrackInfo& track, double peaksPerSecond,
                                        StallGuard::Options guardOptions) {
    if (!(peaksPerSecond > 0) || !std::isfinite(peaksPerSecond)) return std::nullopt;
    // The track's own rate and channel count: nothing is resampled or mixed.
    auto opened = av::MediaReader::openAudio(path, track.streamIndex, track.range, {track.sampleRate, track.channels});
    if (!opened) return std::nullopt;
    // Shared ownership is needed because the guard keeps just a weak reference to the reader.
    std::shared_ptr<av::MediaReader> reader = std::move(*opened);
    auto guard = StallGuard::watch(reader, StallGuard::readTimeout, std::move(guardOptions));

    Buckets buckets(peaksPerSecond);
    bool completed = true;
    for (;;) {
        // Three outcomes: an error, an empty value at the end of the sound, or a buffer.
        auto buffer = reader->nextAudio();
        if (!buffer) {
            completed = false;  // failed, or cancelled by the guard
            break;
        }
        if (!*buffer) break;
        guard->touch();
        const av::AudioBuffer& sound = **buffer;
        // The buffer's own rate and channel count are used, so the bucket size is worked out anew
        // for each buffer.
        buckets.add(sound.samples.data(), sound.frames, sound.channels, sound.sampleRate);
    }
    guard->stop();
    // After a failed or cancelled read the buckets already filled are thrown away, so a partial
    // overview is never returned.
    if (!completed || buckets.empty()) return std::nullopt;
    return buckets.take();
}

std::optional<Waveform> readWaveformFile(const std::filesystem::path& path) {
    auto read = readWholeFile(path, largestWaveFile);
    if (!read) return std::nullopt;
    return decodeWaveformFile(*read);
}

std::optional<Waveform> decodeWaveformFile(std::string_view bytes) {
    if (bytes.size() < headerBytes) return std::nullopt;
    if (valueAt<std::uint32_t>(bytes, 0) != waveMagic || valueAt<std::uint32_t>(bytes, 4) != waveVersion)
        return std::nullopt;
    // Widened to 64 bits so that 16 * n can't wrap: 2^28 values would give 0 in 32 bits.
    const std::uint64_t n = valueAt<std::uint32_t>(bytes, 16);
    // The exact length keeps every read below inside the bytes and stops a false count from
    // causing a huge allocation. For n = 3 the file has 68 bytes, with the arrays at 20, 32, 44
    // and 56.
    if (n == 0 || bytes.size() != headerBytes + 16 * n) return std::nullopt;
    Waveform waveform;
    waveform.peaksPerSecond = valueAt<double>(bytes, 8);
    if (!(waveform.peaksPerSecond > 0) || !std::isfinite(waveform.peaksPerSecond)) return std::nullopt;
    waveform.peaks = floatsAt(bytes, headerBytes, n);
    waveform.left = floatsAt(bytes, headerBytes + 4 * n, n);
    waveform.right = floatsAt(bytes, headerBytes + 8 * n, n);
    waveform.rms = floatsAt(bytes, headerBytes + 12 * n, n);
    return waveform;
}

void writeWaveformFile(const Waveform& waveform, const std::filesystem::path& path) {
    const std::size_t n = waveform.peaks.size();
    if (waveform.left.size() != n || waveform.right.size() != n || waveform.rms.size() != n) return;
    if (n > std::numeric_limits<std::uint32_t>::max()) return;
    std::string bytes;
    bytes.reserve(headerBytes + 16 * n);
    const std::uint32_t count = static_cast<std::uint32_t>(n);
    // Fields are appended one by one, so no struct padding gets into the file.
    appendBytes(bytes, &waveMagic, 4);
    appendBytes(bytes, &waveVersion, 4);
    appendBytes(bytes, &waveform.peaksPerSecond, 8);
    appendBytes(bytes, &count, 4);
    for (const auto* values : {&waveform.peaks, &waveform.left, &waveform.right, &waveform.rms})
        appendBytes(bytes, values->data(), n * sizeof(float));
    (void)writeFileAtomically(path, bytes);
}

}  // namespace lumivane
