#include "platform/av/TrackFrameReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/av/AvError.h"
#include "platform/av/DecodedPlanes.h"
#include "platform/av/StreamDecoder.h"
#include "platform/av/VideoScaler.h"
#include "platform/dispatch/ConcurrentFor.h"

namespace lumivane::av {

namespace {

// Timestamps are exact rationals; requested times come through doubles.
constexpr double sameTime = 1e-6;
// A request at most this far ahead always decodes forward; further ahead it seeks when a keyframe lies
// between (decoding up to a second of pictures costs less than a seek and a restart of the decoder).
constexpr double forwardReach = 1.0;

}  // namespace

// Pictures handed out stay in use while they are composed, and, when the compositor hands one on
// whole, while the frame is shown or encoded: as many as the compositor's own frames in flight.
TrackFrameReader::TrackFrameReader(VideoOutput out, int decoderThreads, std::int64_t planesPast, bool convertAside)
    : out_(out), decoderThreads_(decoderThreads), planesPast_(planesPast), convertAside_(convertAside),
      current_(makeFrame()), pending_(makeFrame()), pool_(12) {}
TrackFrameReader::~TrackFrameReader() = default;

std::optional<TrackFrameReader::FileIdentity> TrackFrameReader::identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
                        static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

int TrackFrameReader::decoderThreads() const { return decoder_ ? decoder_->codec().thread_count : 0; }

int TrackFrameReader::halvedWhileDecoding() const { return decoder_ ? decoder_->picturesHalvedInBands() : 0; }

bool TrackFrameReader::fileChanged() const {
    if (!decoder_ || !file_) return false;
    const auto now = identityOf(file_->path);
    return !now || !identity_ || *now != *identity_;
}

Result<void> TrackFrameReader::open(const CompositionSource& source) {
    decoder_.reset();
    file_.reset();
    identity_.reset();
    haveCurrent_ = havePending_ = ended_ = false;
    convertedCurrent_.reset();
    // Taken before opening: a file replaced meanwhile shows as changed later, never the other way round.
    auto identity = identityOf(source.file->path);
    auto decoder = StreamDecoder::open(source.file->path, source.track.streamIndex, TrackType::video, nullptr, decoderThreads_);
    if (!decoder) return decoder.error();
    decoder_ = std::move(*decoder);
    scaler_ = std::make_unique<VideoScaler>();
    scaler_->setConvertHDR(out_.convertHDR);
    scaler_->setBanded(out_.convertInBands);
    scaler_->setFastScaling(out_.fastScaling);
    if (out_.fastScaling) {
        // Pictures of the stream's announced size that are shown at half of it or less.
        const AVCodecParameters& stream = *decoder_->stream().codecpar;
        FramePtr shape = makeFrame();
        if (shape) {
            shape->width = stream.width;
            shape->height = stream.height;
            shape->format = stream.format;
            shape->sample_aspect_ratio = stream.sample_aspect_ratio;
            const PixelSize cover = VideoScaler::halvedCover(*shape, VideoScaler::outputSize(*shape, out_));
            if (VideoScaler::halvingCovers({stream.width, stream.height}, cover)) decoder_->halveInBands();
        }
    }
    file_ = source.file;
    identity_ = identity;
    streamIndex_ = source.track.streamIndex;
    ++opens_;
    return {};
}

Result<VideoFrame> TrackFrameReader::frameAt(const CompositionSource& source, double time) {
    if (!source.file) return makeError(ErrorKind::badInput, "A composition segment has no media.");
    if (!current_ || !pending_) return avError(AVERROR(ENOMEM), "Couldn't read a picture");
    if (!decoder_ || file_ != source.file || streamIndex_ != source.track.streamIndex)
        if (auto opened = open(source); !opened) return opened.error();

    bool seek = false;
    if (haveCurrent_ && time < currentTime_ - sameTime) {
        seek = true;
    } else if (haveCurrent_ && time > currentTime_ + sameTime) {
        // Far ahead: seek when a keyframe lies between here and there (or the index can't tell).
        const double from = havePending_ ? pendingTime_ : currentTime_;
        if (time > from + forwardReach) {
            const auto keyframe = decoder_->keyframeAtOrBefore(time);
            seek = !keyframe || *keyframe > from + sameTime;
        }
    } else if (!haveCurrent_ && !havePending_ && time > forwardReach) {
        // Nothing read yet: the decoder stands at the start of the file. A first picture far in (a still
        // of the middle of a clip, playback started there) seeks when a keyframe lies between.
        const auto keyframe = decoder_->keyframeAtOrBefore(time);
        seek = !keyframe || *keyframe > sameTime;
    }
    // Pictures before the one showing at `time` are thrown away unconverted; the decoder may leave out the
    // ones among them nothing refers to.
    decoder_->setCatchUpTarget(time);
    if (seek) {
        if (auto moved = decoder_->seek(time); !moved) return moved.error();
        haveCurrent_ = havePending_ = ended_ = false;
        convertedCurrent_.reset();
        ++seeks_;
    }

    for (;;) {
        if (!havePending_) {
            if (ended_) break;
            std::optional<Result<bool>> got;
            if (convertAside_ && haveCurrent_ && !convertedCurrent_ && likelyLast(time)) {
                // Converted meanwhile (the two touch nothing in common; a failed conversion is simply made
                // again, and fails again, at the end).
                runConcurrently(2, [&](int task) {
                    if (task == 0) got = decoder_->nextFrame(*pending_, pendingTime_);
                    else (void)converted();
                });
            } else {
                got = decoder_->nextFrame(*pending_, pendingTime_);
            }
            if (!*got) return got->error();
            if (!**got) {
                ended_ = true;
                break;
            }
            pendingHalved_ = decoder_->takeHalved();
            havePending_ = true;
        }
        if (haveCurrent_ && pendingTime_ > time + sameTime) break;
        std::swap(current_, pending_);
        std::swap(currentHalved_, pendingHalved_);
        pendingHalved_.reset();
        currentTime_ = pendingTime_;
        haveCurrent_ = true;
        havePending_ = false;
        convertedCurrent_.reset();
    }
    if (!haveCurrent_) return makeError(ErrorKind::notFound, "The video track has no pictures.");
    return converted();
}

bool TrackFrameReader::likelyLast(double time) const {
    if (std::abs(currentTime_ - time) <= sameTime) return true;
    // The next picture is due after `time` at the stream's frame rate.
    const AVRational rate = decoder_->stream().avg_frame_rate;
    return currentTime_ < time && rate.num > 0 && rate.den > 0 && currentTime_ + av_q2d(av_inv_q(rate)) > time + sameTime;
}

Result<VideoFrame> TrackFrameReader::converted() {
    if (convertedCurrent_) return *convertedCurrent_;
    const AVFrame& frame = *current_;
    // Live pictures come at their halved size that covers the wanted one, converted without scaling: the
    // compositor fits them where they go.
    const PixelSize wanted = VideoScaler::outputSize(frame, out_);
    const PixelSize size = out_.fastScaling ? VideoScaler::halvedCover(frame, wanted) : wanted;
    if (planesPast_ > 0 && size.width == frame.width && size.height == frame.height &&
        std::int64_t{size.width} * size.height > planesPast_)
        if (auto planes = DecodedPlanes::of(frame)) {
            VideoFrame out;
            out.time = currentTime_;
            out.width = size.width;
            out.height = size.height;
            out.opaque = true;
            out.planes = std::move(planes);
            convertedCurrent_ = out;
            return out;
        }
    VideoFrame out = pool_.frame(size.width, size.height, currentTime_);
    out.opaque = !VideoScaler::hasAlpha(frame);
    if (auto done = scaler_->convert(frame, size.width, size.height, out.pixels->data(), out.bytesPerLine,
                                     currentHalved_.get());
        !done)
        return done.error();
    convertedCurrent_ = out;
    return out;
}

}  // namespace lumivane::av
