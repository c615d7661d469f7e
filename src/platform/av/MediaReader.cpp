/*
 * Reads one track over a time range by pulling decoded frames from a StreamDecoder and passing
 * them through a VideoScaler or an AudioResampler. The open functions build the reader and call
 * start, which seeks if needed; the next functions then deliver pictures or sound until the range
 * or the track ends. Pictures are chosen by their timestamps, while sound is counted in output
 * sample frames, with drop and pad counts lining up its beginning. One frame is reused for every
 * decode, so reads must not overlap.
 */
#include "platform/av/MediaReader.h"

#include <algorithm>
#include <cmath>

#include "platform/av/AudioResampler.h"
#include "platform/av/AvError.h"
#include "platform/av/AvHandles.h"
#include "platform/av/StreamDecoder.h"
#include "platform/av/VideoScaler.h"

namespace lumivane::av {

namespace {

// Timestamps are exact rationals; range edges come through doubles.
constexpr double sameTime = 1e-6;
// Decoded sound that ends this long before the range start is skipped without being converted.
constexpr double soundLeadIn = 0.05;

}  // namespace

// Keeps the FFmpeg frame out of the header, which only declares this type. The frame may be null
// when memory runs out; start checks for that.
struct MediaReader::Frame {
    FramePtr frame = makeFrame();
};

MediaReader::MediaReader(PrivateTag) : frame_(std::make_unique<Frame>()) {}
MediaReader::~MediaReader() = default;

// Only sets the flag, which the decoder was given at opening and the read functions test
// themselves. It is never cleared, so a cancelled reader stays cancelled.
void MediaReader::cancel() { cancelled_.store(true); }

Result<std::unique_ptr<MediaReader>> MediaReader::openVideo(const std::string& path, int streamIndex, TimeRange range,
                                                            VideoOutput out) {
    // Made before the decoder, which is handed the address of cancelled_. The reader lives on the
    // heap and can't be copied, so that address holds for as long as the decoder does.
    auto reader = std::make_unique<MediaReader>(PrivateTag{});
    reader->video_ = true;
    reader->range_ = range;
    reader->videoOut_ = out;
    auto decoder = StreamDecoder::open(path, streamIndex, TrackType::video, &reader->cancelled_);
    if (!decoder)
        return decoder.error();
    reader->decoder_ = std::move(*decoder);
    reader->scaler_ = std::make_unique<VideoScaler>();
    reader->scaler_->setConvertHDR(out.convertHDR);
    reader->scaler_->setBanded(out.convertInBands);
    if (auto started = reader->start(); !started)
        return started.error();
    return reader;
}

Result<std::unique_ptr<MediaReader>> MediaReader::openAudio(const std::string& path, int streamIndex, TimeRange range,
                                                            AudioOutput out) {
    // Checked before anything is opened, since the rate and the channel count are divisors in
    // nextAudio.
    if (out.sampleRate <= 0 || out.channels <= 0)
        return makeError(ErrorKind::badInput, "Sound can't be read at " + std::to_string(out.sampleRate) + " Hz with " +
                                                  std::to_string(out.channels) + " channels.");
    auto reader = std::make_unique<MediaReader>(PrivateTag{});
    reader->range_ = range;
    reader->audioOut_ = out;
    auto decoder = StreamDecoder::open(path, streamIndex, TrackType::audio, &reader->cancelled_);
    if (!decoder)
        return decoder.error();
    reader->decoder_ = std::move(*decoder);
    reader->resampler_ = std::make_unique<AudioResampler>(out.sampleRate, out.channels);
    // Counted from the edges on the output's sample grid so that back-to-back ranges add up exactly.
    reader->wanted_ = std::max<std::int64_t>(0, std::llround(range.duration * out.sampleRate));
    if (auto started = reader->start(); !started)
        return started.error();
    return reader;
}

Result<void> MediaReader::start() {
    if (!(frame_->frame))
        return avError(AVERROR(ENOMEM), "Couldn't start reading");
    // An empty or negative range is not an error: the reader opens and its first read reports the
    // end.
    if (range_.duration <= 0) {
        ended_ = true;
        return {};
    }
    // A fresh decoder already stands at the stream's start.
    if (range_.start > decoder_->streamStart() + sameTime)
        return decoder_->seek(range_.start);
    return {};
}

Result<std::optional<VideoFrame>> MediaReader::nextVideoFrame() {
    if (!video_)
        return makeError(ErrorKind::badInput, "This reader reads sound, not pictures.");
    if (cancelled_.load())
        return cancelledError();
    AVFrame& frame = *frame_->frame;
    // Goes round only for pictures before the range start, which have to be decoded because later
    // ones may refer to them.
    while (!ended_) {
        double time = 0;
        auto got = decoder_->nextFrame(frame, time);
        if (!got)
            return got.error();
        // The end is exclusive: at 25 pictures a second a range from 0 to 1 s ends with the one at
        // 0.96, and the one at 1.0 belongs to a range starting there. The tolerance is the same at
        // both edges, so such neighbours neither share nor lose a picture.
        if (!*got || time >= range_.end() - sameTime) {
            ended_ = true;
            break;
        }
        if (time < range_.start - sameTime)
            continue;

        const PixelSize size = VideoScaler::outputSize(frame, videoOut_);
        VideoFrame out;
        out.time = time;
        out.width = size.width;
        out.height = size.height;
        // A width of 100 needs 400 bytes and gets rows of 448.
        out.bytesPerLine = VideoFrame::alignedBytesPerLine(size.width);
        out.opaque = !VideoScaler::hasAlpha(frame);
        // A new buffer for each picture, because earlier ones may still be in use by whoever
        // received them.
        out.pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(out.bytesPerLine) * size.height);
        if (auto converted = scaler_->convert(frame, size.width, size.height, out.pixels->data(), out.bytesPerLine);
            !converted)
            return converted.error();
        return std::optional<VideoFrame>(std::move(out));
    }
    // A cancelled read may also look like the end of the track; asking again keeps the caller from
    // taking it for one.
    if (cancelled_.load())
        return cancelledError();
    return std::optional<VideoFrame>();
}

Result<std::optional<AudioBuffer>> MediaReader::nextAudio() {
    if (video_)
        return makeError(ErrorKind::badInput, "This reader reads pictures, not sound.");
    if (cancelled_.load())
        return cancelledError();
    const int channels = audioOut_.channels;
    const int rate = audioOut_.sampleRate;
    AVFrame& frame = *frame_->frame;
    std::vector<float> samples;

    // One decoded frame may give no samples, when the resampler holds them back or all fall before
    // the range start, so this repeats until there is something to give.
    while (emitted_ < wanted_ && samples.empty()) {
        // Reached when the first frame set a pad but the resampler gave nothing yet. The silence
        // goes out alone, cut to what the range still wants.
        if (toPad_ > 0) {
            // Silence before the sound starts.
            const std::int64_t count = std::min(toPad_, wanted_ - emitted_);
            samples.assign(static_cast<std::size_t>(count * channels), 0.0f);
            toPad_ -= count;
            break;
        }
        if (ended_)
            break;

        double time = 0;
        auto got = decoder_->nextFrame(frame, time);
        if (!got)
            return got.error();
        if (*got) {
            if (!soundStarted_) {
                // A frame without a sample rate counts as ending where it starts.
                const double frameEnd = time + (frame.sample_rate > 0 ? double(frame.nb_samples) / frame.sample_rate : 0.0);
                if (frameEnd < range_.start - soundLeadIn)
                    continue;
                // Output sample n of the resampler lines up with time + n / rate.
                soundStarted_ = true;
                // At 48000 Hz and a range start of 2.0 s, a first frame at 1.98 s leaves 960
                // sample frames to drop, and one at 2.01 s leaves 480 to pad. It is worked out
                // once; everything after is counted, not timed.
                const std::int64_t offset = std::llround((range_.start - time) * rate);
                if (offset >= 0)
                    toDrop_ = offset;
                else
                    toPad_ = -offset;
            }
            if (auto converted = resampler_->convert(&frame, samples); !converted)
                return converted.error();
        } else {
            // No more frames will come, so the resampler is asked once, with a null frame, for the
            // samples it still holds.
            ended_ = true;
            if (auto flushed = resampler_->convert(nullptr, samples); !flushed)
                return flushed.error();
        }
        // Sound the resampler gave before the range start.
        if (toDrop_ > 0) {
            // Counts are in sample frames, each of them one value per channel. With 960 to drop
            // and 400 available, the buffer empties, 560 remain and the loop fetches more.
            const auto available = static_cast<std::int64_t>(samples.size() / channels);
            const std::int64_t dropped = std::min(toDrop_, available);
            samples.erase(samples.begin(), samples.begin() + dropped * channels);
            toDrop_ -= dropped;
        }
        // Silence and first sound go out in one buffer, which keeps the sound at its place on the
        // time scale.
        if (toPad_ > 0 && !samples.empty()) {
            samples.insert(samples.begin(), static_cast<std::size_t>(toPad_ * channels), 0.0f);
            toPad_ = 0;
        }
    }

    // Never past the range end.
    const std::int64_t frames = std::min<std::int64_t>(static_cast<std::int64_t>(samples.size() / channels), wanted_ - emitted_);
    // Nothing left means the range is filled or the sound ran out, unless a cancel cut it short.
    if (frames <= 0) {
        if (cancelled_.load())
            return cancelledError();
        return std::optional<AudioBuffer>();
    }
    samples.resize(static_cast<std::size_t>(frames * channels));
    AudioBuffer out;
    // Taken from the count given out, not from the file's timestamps, so buffers follow each other
    // without gaps: after 24000 frames at 48000 Hz, a range from 2.0 s continues at 2.5 s.
    out.time = range_.start + static_cast<double>(emitted_) / rate;
    out.frames = static_cast<int>(frames);
    out.channels = channels;
    out.sampleRate = rate;
    out.samples = std::move(samples);
    emitted_ += frames;
    return std::optional<AudioBuffer>(std::move(out));
}

}  // namespace lumivane::av
