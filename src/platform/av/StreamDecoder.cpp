#include "platform/av/StreamDecoder.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/av/AvError.h"
#include "platform/av/PictureBudget.h"

namespace lumivane::av {

namespace {

std::string inQuotes(const std::string& name) { return "“" + name + "”"; }

AVMediaType mediaTypeOf(TrackType type) {
    switch (type) {
        case TrackType::video:
            return AVMEDIA_TYPE_VIDEO;
        case TrackType::audio:
            return AVMEDIA_TYPE_AUDIO;
        case TrackType::other:
            break;
    }
    return AVMEDIA_TYPE_UNKNOWN;
}

// A frame time within this of another is the same time (timestamps are exact rationals; the seconds
// we compare them with come through doubles).
constexpr double sameTime = 1e-6;

// How many of the last packets' times are remembered to tell whether a picture is followed by a later one
// (more than any reordering window).
constexpr std::size_t rememberedTimes = 32;

// Codecs whose decoders leave out, under AVDISCARD_NONREF, only pictures that no other picture is
// predicted from. (HEVC's "non-reference" kinds may still be referred to by pictures of a higher
// temporal layer, so it is not among them.)
bool leavesOutExactly(AVCodecID id) { return id == AV_CODEC_ID_H264; }

// Codecs whose decoders mark each picture interlaced or progressive themselves: their pictures are taken
// at their word, whatever the stream's field order says. (Pictures of other codecs follow that order.)
bool decoderTellsFields(AVCodecID id) {
    return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_PRORES || id == AV_CODEC_ID_MJPEG ||
           id == AV_CODEC_ID_MPEG2VIDEO || id == AV_CODEC_ID_DVVIDEO;
}

}  // namespace

int StreamDecoder::pacedThreads(int width, int height, double picturesPerSecond) {
    constexpr std::int64_t fullHD = std::int64_t{1920} * 1088;
    const std::int64_t pixels = std::max<std::int64_t>(0, std::int64_t{width} * std::max(0, height));
    const bool steady = pixels <= fullHD && picturesPerSecond > 0 && picturesPerSecond <= 30.5;
    const auto wanted = steady ? 1 : static_cast<int>(std::min<std::int64_t>(1 + (pixels + fullHD - 1) / fullHD, 64));
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Each thread holds a picture of its own besides the ones the decoder keeps for reference.
    const int affordable = picturesWithinBudget(yuv420Bytes(width, height), wanted + 1) - 1;
    return std::max(1, std::min({wanted, cores, affordable}));
}

Result<std::unique_ptr<StreamDecoder>> StreamDecoder::open(const std::string& path, int streamIndex, TrackType type,
                                                           const std::atomic<bool>* interrupt, int threads,
                                                           std::shared_ptr<PictureBuffers> pictureMemory) {
    auto input = InputFile::open(path, interrupt);
    if (!input)
        return input.error();
    std::unique_ptr<StreamDecoder> decoder(new StreamDecoder());
    decoder->input_ = std::move(*input);
    AVFormatContext* format = decoder->input_->context();
    const std::string name = inQuotes(decoder->displayName());

    if (streamIndex < 0 || static_cast<unsigned>(streamIndex) >= format->nb_streams)
        return makeError(ErrorKind::badInput, name + " has no stream " + std::to_string(streamIndex) + ".");
    AVStream* stream = format->streams[streamIndex];
    if (stream->codecpar->codec_type != mediaTypeOf(type) || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return makeError(ErrorKind::badInput, "Stream " + std::to_string(streamIndex) + " of " + name + " is not " +
                                                  (type == TrackType::video ? "a video" : "a sound") + " track.");
    if (stream->discard == AVDISCARD_ALL)
        return makeError(ErrorKind::unsupported, "Stream " + std::to_string(streamIndex) + " of " + name +
                                                     " is one of the tracks the editor passes over.");
    if (!isReadableContainer(format->iformat->name))
        return makeError(ErrorKind::unsupported, name + " is in a container this editor doesn't read directly (" +
                                                     std::string(format->iformat->name) + ").");
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!isReadableCodec(stream->codecpar->codec_id) || !codec)
        return makeError(ErrorKind::unsupported, "The " + std::string(avcodec_get_name(stream->codecpar->codec_id)) +
                                                     " track of " + name + " can't be decoded here.");

    // The demuxer needn't hand over packets of the other streams.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex)
            format->streams[i]->discard = AVDISCARD_ALL;

    const std::string context = "Couldn't start decoding " + name;
    decoder->stream_ = stream;
    decoder->codec_.reset(avcodec_alloc_context3(codec));
    decoder->packet_ = makePacket();
    decoder->held_ = makeFrame();
    if (!decoder->codec_ || !decoder->packet_ || !decoder->held_)
        return avError(AVERROR(ENOMEM), context);
    if (int rc = avcodec_parameters_to_context(decoder->codec_.get(), stream->codecpar); rc < 0)
        return avError(rc, context);
    decoder->codec_->pkt_timebase = stream->time_base;
    decoder->canLeaveOut_ = leavesOutExactly(stream->codecpar->codec_id);
    decoder->streamFieldOrder_ = decoderTellsFields(stream->codecpar->codec_id) ? AV_FIELD_UNKNOWN
                                                                                : stream->codecpar->field_order;
    // As many threads as suit the machine, but each thread holds a picture of its own besides the ones
    // the decoder keeps for reference: large pictures get fewer threads, within the picture budget.
    if (threads == paced) {
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        decoder->codec_->thread_count = pacedThreads(stream->codecpar->width, stream->codecpar->height,
                                                     rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0);
    } else if (threads > 0) {
        decoder->codec_->thread_count = threads;
    } else {
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        const std::size_t pictureBytes = yuv420Bytes(stream->codecpar->width, stream->codecpar->height);
        const int budgeted = picturesWithinBudget(pictureBytes, cores + 2) - 1;
        decoder->codec_->thread_count = budgeted > cores ? 0 : std::max(1, budgeted);
    }
    // Decoders of a thread or two often start afresh for a few pictures: their memory is made ahead. A
    // decoder given shared picture memory takes it whatever its threads. Pictures past 4K keep FFmpeg's
    // own memory, which holds no picture more than decoding needs.
    const std::int64_t pixels = static_cast<std::int64_t>(stream->codecpar->width) * stream->codecpar->height;
    if (type == TrackType::video && pixels > 0 && pixels <= largestOrdinaryPicture) {
        if (pictureMemory)
            decoder->buffers_ = std::move(pictureMemory);
        else if (decoder->codec_->thread_count >= 1 && decoder->codec_->thread_count <= 2)
            decoder->buffers_ = std::make_shared<PictureBuffers>();
        if (decoder->buffers_) decoder->buffers_->install(*decoder->codec_);
    }
    // No picture the file announces mid-stream may be larger than the editor reads.
    decoder->codec_->max_pixels = static_cast<int64_t>(maximumPictureSide) * maximumPictureSide;
    if (int rc = avcodec_open2(decoder->codec_.get(), codec, nullptr); rc < 0)
        return avError(rc, context);

    if (stream->start_time != AV_NOPTS_VALUE)
        decoder->streamStart_ = static_cast<double>(stream->start_time) * av_q2d(stream->time_base);
    return decoder;
}

double StreamDecoder::timeOf(const AVFrame& frame) {
    int64_t ts = frame.best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        ts = frame.pts;
    double time;
    if (ts != AV_NOPTS_VALUE) {
        time = static_cast<double>(ts) * av_q2d(stream_->time_base);
    } else if (haveLastTime_) {
        // No timestamp: follow on from the frame before.
        double step = 0;
        if (codec_->codec_type == AVMEDIA_TYPE_AUDIO && frame.sample_rate > 0)
            step = static_cast<double>(frame.nb_samples) / frame.sample_rate;
        else if (stream_->avg_frame_rate.num > 0 && stream_->avg_frame_rate.den > 0)
            step = 1.0 / av_q2d(stream_->avg_frame_rate);
        time = lastTime_ + step;
    } else {
        time = streamStart_;
    }
    lastTime_ = time;
    haveLastTime_ = true;
    return time;
}

void StreamDecoder::halveInBands() {
    if (!bands_ && BandHalving::suits(*codec_)) bands_ = std::make_unique<BandHalving>(*codec_);
}

int StreamDecoder::picturesHalvedInBands() const { return bands_ ? bands_->given() - halvesDropped_ : 0; }

Result<bool> StreamDecoder::decode(AVFrame& into, double& time, FramePtr& halved) {
    for (;;) {
        // Pictures that went through the deinterlacer have no halves: the halves made while decoding were
        // of both fields woven.
        if (deinterlacer_ && deinterlacer_->take(into, time)) {
            halved.reset();
            return true;
        }
        if (ended_) return false;
        auto got = decodeOne(into, time, halved);
        if (!got) return got;
        if (!*got) {
            if (deinterlacer_)
                if (auto done = deinterlacer_->finish(); !done) return done.error();
            continue;
        }
        if (!Deinterlacer::interlaced(into, streamFieldOrder_) && !deinterlacer_) return true;
        if (!deinterlacer_) {
            const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
            deinterlacer_ = std::make_unique<Deinterlacer>(std::clamp(codec_->thread_count, 1, cores));
        }
        interlaced_ = true;
        if (halved) ++halvesDropped_;
        halved.reset();
        if (auto put = deinterlacer_->put(into, time); !put) return put.error();
    }
}

Result<bool> StreamDecoder::decodeOne(AVFrame& into, double& time, FramePtr& halved) {
    const std::string context = "Couldn't decode " + inQuotes(displayName());
    halved.reset();
    for (;;) {
        if (interrupted())
            return cancelledError();
        int rc = avcodec_receive_frame(codec_.get(), &into);
        if (rc == 0) {
            time = timeOf(into);
            if (bands_) halved = bands_->take(into);
            return true;
        }
        if (rc == AVERROR_EOF) {
            ended_ = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN))
            return avError(rc, context);
        if (draining_)
            return avError(AVERROR_BUG, context);  // the decoder asked for input after being told there is none

        rc = av_read_frame(input_->context(), packet_.get());
        if (rc == AVERROR_EOF || (rc < 0 && input_->context()->pb && avio_feof(input_->context()->pb))) {
            draining_ = true;
            rc = avcodec_send_packet(codec_.get(), nullptr);
            if (rc < 0 && rc != AVERROR_EOF)
                return avError(rc, context);
            continue;
        }
        if (rc < 0) {
            if (interrupted())
                return cancelledError();
            return avError(rc, "Couldn't read " + inQuotes(displayName()));
        }
        if (packet_->stream_index != stream_->index) {
            av_packet_unref(packet_.get());
            continue;
        }
        // Set for each packet; a frame-threaded decoder takes the setting with the packet.
        const AVDiscard discard = mayLeaveOut(*packet_) ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        if (codec_->skip_frame != discard) codec_->skip_frame = discard;
        rc = avcodec_send_packet(codec_.get(), packet_.get());
        av_packet_unref(packet_.get());
        if (rc == AVERROR_INVALIDDATA)
            continue;  // a damaged packet: carry on with the next one
        if (rc < 0 && rc != AVERROR(EAGAIN))
            return avError(rc, context);
    }
}

// A picture may be left out (when nothing refers to it) only if a packet already read presents later
// than it and still at or before the target: that later picture, or one after it, is then the one kept,
// and the last picture at or before the target is never itself left out.
bool StreamDecoder::mayLeaveOut(const AVPacket& packet) {
    // An interlaced stream decodes every picture: the deinterlacer looks at the pictures either side of the
    // one it rebuilds, which are then the same as when the stream plays through.
    if (!canLeaveOut_ || interlaced_ || packet.pts == AV_NOPTS_VALUE) return false;
    const double time = static_cast<double>(packet.pts) * av_q2d(stream_->time_base);
    bool followed = false;
    if (catchUpTarget_)
        for (double seen : recentTimes_)
            if (seen > time + sameTime && seen <= *catchUpTarget_ + sameTime) followed = true;
    if (recentTimes_.size() == rememberedTimes) recentTimes_.erase(recentTimes_.begin());
    recentTimes_.push_back(time);
    return followed;
}

Result<bool> StreamDecoder::nextFrame(AVFrame& into, double& time) {
    halved_.reset();
    if (holding_) {
        holding_ = false;
        av_frame_unref(&into);
        av_frame_move_ref(&into, held_.get());
        halved_ = std::move(heldHalved_);
        time = heldTime_;
        return true;
    }
    return decode(into, time, halved_);
}

Result<void> StreamDecoder::seekTo(double target, bool toStart) {
    AVFormatContext* format = input_->context();
    avcodec_flush_buffers(codec_.get());
    if (bands_) bands_->forget();
    deinterlacer_.reset();
    av_frame_unref(held_.get());
    heldHalved_.reset();
    halved_.reset();
    holding_ = false;
    draining_ = false;
    ended_ = false;
    haveLastTime_ = false;
    recentTimes_.clear();

    const AVRational base = stream_->time_base;
    int rc;
    if (toStart) {
        const int64_t start = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
        rc = av_seek_frame(format, stream_->index, start, AVSEEK_FLAG_BACKWARD);
        if (rc < 0)
            rc = avformat_seek_file(format, stream_->index, INT64_MIN, start, INT64_MAX, 0);
    } else {
        const auto ts = static_cast<int64_t>(std::floor(target / av_q2d(base) + 1e-6));
        rc = av_seek_frame(format, stream_->index, ts, AVSEEK_FLAG_BACKWARD);
    }
    if (rc < 0) {
        if (interrupted())
            return cancelledError();
        return avError(rc, "Couldn't move to a time in " + inQuotes(displayName()));
    }
    return {};
}

Result<void> StreamDecoder::seek(double time) {
    // Demuxers without a precise index may land after the target; then step further back, and in the end
    // go back to the start.
    const double backSteps[] = {0.0, 1.0, 5.0};
    bool toStart = time <= streamStart_ + sameTime;
    for (int attempt = 0;; ++attempt) {
        if (attempt >= 3)
            toStart = true;
        auto moved = seekTo(toStart ? streamStart_ : time - backSteps[attempt], toStart);
        if (!moved) {
            if (toStart)
                return moved.error();
            if (moved.error().kind == ErrorKind::cancelled)
                return moved;
            toStart = true;
            continue;
        }
        auto first = decode(*held_, heldTime_, heldHalved_);
        if (!first)
            return first.error();
        holding_ = *first;
        if (toStart || !holding_ || heldTime_ <= time + sameTime)
            return {};
    }
}

std::optional<double> StreamDecoder::keyframeAtOrBefore(double time) const {
    const auto ts = static_cast<int64_t>(std::floor(time / av_q2d(stream_->time_base) + 1e-6));
    const int index = av_index_search_timestamp(stream_, ts, AVSEEK_FLAG_BACKWARD);
    if (index < 0)
        return std::nullopt;
    const AVIndexEntry* entry = avformat_index_get_entry(stream_, index);
    if (!entry)
        return std::nullopt;
    return static_cast<double>(entry->timestamp) * av_q2d(stream_->time_base);
}

std::vector<double> StreamDecoder::keyframeTimes() const {
    std::vector<double> times;
    const int count = avformat_index_get_entries_count(stream_);
    for (int i = 0; i < count; ++i)
        if (const AVIndexEntry* entry = avformat_index_get_entry(stream_, i); entry && (entry->flags & AVINDEX_KEYFRAME))
            times.push_back(static_cast<double>(entry->timestamp) * av_q2d(stream_->time_base));
    std::sort(times.begin(), times.end());
    return times;
}

}  // namespace lumivane::av
