#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Result.h"
#include "platform/av/MediaFile.h"

namespace lumivane::av {

class StreamDecoder;
class VideoScaler;
class AudioResampler;
class DecodedPlanes;

// One decoded picture. Pixels are 8-bit BGRA (bytes B, G, R, A), premultiplied; pictures without alpha
// are opaque. Rows are bytesPerLine apart (at least width * 4). The pixels are shared, never changed.
struct VideoFrame {
    double time = 0;  // seconds, in the file's time
    int width = 0, height = 0;
    int bytesPerLine = 0;
    std::shared_ptr<std::vector<std::uint8_t>> pixels;
    // Every pixel's alpha is 255 (a picture without an alpha plane); false when not known.
    bool opaque = false;
    // The picture as decoded, when a reader hands it on so (DecodedPlanes.h); then `pixels` may be null
    // until they are asked for (withPixels).
    std::shared_ptr<const DecodedPlanes> planes;

    // Bytes per row for a width, each row starting on a 64-byte boundary (a cache line).
    static int alignedBytesPerLine(int width) { return (width * 4 + 63) / 64 * 64; }
};

// Sound as interleaved 32-bit float samples: frames × channels values.
struct AudioBuffer {
    double time = 0;  // seconds, in the file's time, of the first frame
    int frames = 0;
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples;
};

struct VideoOutput {
    enum class Format { bgra } format = Format::bgra;
    // 0 = no limit. Pictures larger than the limits are scaled down to fit, keeping their aspect.
    // Pictures are never rotated; the natural size honours the sample aspect ratio.
    int maxWidth = 0, maxHeight = 0;
    // When both are above 0: exactly this size, whatever the picture's own (the limits are then ignored).
    int width = 0, height = 0;
    // HLG and PQ pictures come converted to standard-dynamic-range BT.709 (see HdrConverter.h).
    bool convertHDR = false;
    // Large pictures are converted in bands on several threads (see VideoScaler::setBanded); off for a
    // reader that converts only a picture now and then.
    bool convertInBands = true;
    // For live playback, cheaper pictures: reduced by halving (VideoScaler::setFastScaling) and, where a
    // reader honours it (TrackFrameReader), delivered at the halved size that covers the limits rather
    // than scaled down to them. Off, pictures are scaled bicubically to the size asked (exports, stills).
    bool fastScaling = false;
};

struct AudioOutput {
    int sampleRate = 48000;
    int channels = 2;  // in FFmpeg's default layout for that count (1 mono, 2 stereo, ...)
};

// Reads one track of a file in order over a time range. Each reader owns its own demuxer and decoder.
//
// Threads: open*() may block and may be called on any thread. next*() may block and must be called from
// one thread at a time. cancel() may be called from any thread at any time: it interrupts a read that is
// blocked inside FFmpeg, and from then on every read returns ErrorKind::cancelled.
//
// Video: starts at the keyframe before the range start, decodes and drops the pictures before the start,
// and ends before the first picture at or after the range end. Times are the pictures' own timestamps.
// Sound: resampled to the asked rate and channel count and trimmed exactly to the range, so a range of
// d seconds inside the track yields round(d × rate) sample frames (fewer only where the file's sound ends
// first; silence fills a range that starts before the sound does).
class MediaReader {
    struct PrivateTag {};

public:
    static Result<std::unique_ptr<MediaReader>> openVideo(const std::string& path, int streamIndex, TimeRange range,
                                                          VideoOutput out);
    static Result<std::unique_ptr<MediaReader>> openAudio(const std::string& path, int streamIndex, TimeRange range,
                                                          AudioOutput out);

    explicit MediaReader(PrivateTag);
    ~MediaReader();
    MediaReader(const MediaReader&) = delete;
    MediaReader& operator=(const MediaReader&) = delete;

    // The next picture, or nullopt past the end of the range (or of the track). Video readers only.
    Result<std::optional<VideoFrame>> nextVideoFrame();
    // The next stretch of sound, or nullopt past the end of the range. Sound readers only.
    Result<std::optional<AudioBuffer>> nextAudio();

    // Any thread.
    void cancel();

private:
    Result<void> start();

    std::atomic<bool> cancelled_{false};
    TimeRange range_;
    VideoOutput videoOut_;
    AudioOutput audioOut_;
    bool video_ = false;
    std::unique_ptr<StreamDecoder> decoder_;
    std::unique_ptr<VideoScaler> scaler_;
    std::unique_ptr<AudioResampler> resampler_;
    struct Frame;
    std::unique_ptr<Frame> frame_;
    bool ended_ = false;
    // sound
    bool soundStarted_ = false;
    std::int64_t wanted_ = 0;   // sample frames in the range
    std::int64_t emitted_ = 0;  // sample frames given out so far
    std::int64_t toDrop_ = 0;   // converted sample frames still to drop before the range start
    std::int64_t toPad_ = 0;    // silent sample frames still to give before the sound starts
};

}  // namespace lumivane::av
