#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Result.h"
#include "platform/av/AvHandles.h"
#include "platform/av/BandHalving.h"
#include "platform/av/Deinterlacer.h"
#include "platform/av/InputFile.h"
#include "platform/av/MediaFile.h"
#include "platform/av/PictureBuffers.h"

namespace lumivane::av {

// Demuxes and decodes one stream of one file, in presentation order. It owns its own demuxer, so every
// consumer opens its own decoder; it is confined to one thread at a time (creation and destruction
// included may happen on any thread, but not concurrently with use). Every call may block.
//
// Only streams in the readable policy (container and codec) are opened; others give unsupported.
// The interrupt flag (may be null, must outlive the decoder) stops blocking reads once it is true; the
// calls then return ErrorKind::cancelled. Video decodes on as many threads as suit the machine unless
// `threads` (above 0) says how many, or is `paced`; on one or two, into pictures of its own
// (PictureBuffers.h).
// `pictureMemory`, when given, is the picture memory of a video decoder of any number of threads (one
// shared by the decoders that follow one another over the same stream); pictures past 4K still take
// FFmpeg's own.
//
// Interlaced pictures (Deinterlacer::interlaced) come out deinterlaced, one picture for each, at their own
// times; the deinterlacer is made when the first of them arrives, so progressive streams never meet it.
// It looks one picture ahead, so such a stream decodes a picture further before giving one out.
class StreamDecoder {
public:
    // As many threads as keep pace with playing rather than race ahead, for decoders that play a picture
    // at a time: one for up to about full HD at up to 30 pictures a second (it keeps pace several times
    // over, and decodes on the reader's own thread, so a picture is still in the cache when the reader
    // converts it); otherwise two up to about full HD, one more for each further full HD's worth of
    // pixels; no more than the machine has cores. An unknown rate counts as a fast one. (Decoding threads
    // are made when the decoder opens and wait as long as it stays open; a player keeps its decoders open.)
    static constexpr int paced = -1;
    static int pacedThreads(int width, int height, double picturesPerSecond);

    static Result<std::unique_ptr<StreamDecoder>> open(const std::string& path, int streamIndex, TrackType type,
                                                       const std::atomic<bool>* interrupt, int threads = 0,
                                                       std::shared_ptr<PictureBuffers> pictureMemory = nullptr);

    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    const AVStream& stream() const { return *stream_; }
    const AVCodecContext& codec() const { return *codec_; }
    const std::string& displayName() const { return input_->displayName(); }
    // Where the stream starts, in seconds of the file's time.
    double streamStart() const { return streamStart_; }

    // Positions the decoder so that the next frame it gives starts at or before `time` (the keyframe at
    // or before it), or is the stream's first frame when `time` is earlier than that.
    Result<void> seek(double time);

    // The next decoded frame, moved into `into` (whose old content is dropped), with its time in seconds.
    // False at the end of the stream. Damaged packets are skipped.
    Result<bool> nextFrame(AVFrame& into, double& time);

    // The time the caller is decoding up to, whose picture (the last one at or before it) it keeps while
    // dropping the ones before. Until then the decoder may leave out pictures no other picture refers to,
    // but only one that a later picture still at or before `time` is known to follow: the picture at
    // `time`, the ones after it, and every picture another one is predicted from are decoded as ever.
    // No time (the default) gives every picture. Holds across seeks; set it before one.
    void setCatchUpTarget(std::optional<double> time) { catchUpTarget_ = time; }

    // From the next picture on, pictures are also halved while they are decoded, where the decoder allows
    // (BandHalving.h); takeHalved gives them. For readers that show pictures at half their size or less.
    void halveInBands();
    // The halved picture of the frame nextFrame gave last, when it was halved while it was decoded (once;
    // null otherwise). Pictures given out halved so far, for checks.
    FramePtr takeHalved() { return std::move(halved_); }
    int picturesHalvedInBands() const;
    // Pictures given out deinterlaced so far (since the last seek), for checks.
    int picturesDeinterlaced() const { return deinterlacer_ ? deinterlacer_->made() : 0; }

    // The time of the keyframe at or before `time` that a seek would land on, when the index knows it.
    std::optional<double> keyframeAtOrBefore(double time) const;
    // The times of every keyframe the index knows, in order (none when it knows none).
    std::vector<double> keyframeTimes() const;

private:
    StreamDecoder() = default;
    Result<bool> decode(AVFrame& into, double& time, FramePtr& halved);
    Result<bool> decodeOne(AVFrame& into, double& time, FramePtr& halved);
    Result<void> seekTo(double target, bool toStart);
    bool mayLeaveOut(const AVPacket& packet);
    double timeOf(const AVFrame& frame);
    bool interrupted() const { return input_->interrupted(); }

    std::unique_ptr<InputFile> input_;
    AVStream* stream_ = nullptr;
    std::shared_ptr<PictureBuffers> buffers_;  // picture memory of its own or shared; outlives codec_
    CodecContextPtr codec_;
    std::unique_ptr<BandHalving> bands_;  // destroyed before codec_
    // The field order the stream gives, for a decoder that tells nothing of fields (AV_FIELD_UNKNOWN else).
    int streamFieldOrder_ = 0;
    bool interlaced_ = false;  // the stream has shown an interlaced picture
    int halvesDropped_ = 0;    // halves made of pictures that were then deinterlaced
    std::unique_ptr<Deinterlacer> deinterlacer_;  // made at the first interlaced picture after a seek
    FramePtr halved_, heldHalved_;        // the halved pictures of the frame given last and of held_
    PacketPtr packet_;
    FramePtr held_;  // a frame decoded while checking a seek, given out first by nextFrame
    double heldTime_ = 0;
    bool holding_ = false;
    bool draining_ = false;  // the demuxer ended; the decoder is giving out what it still has
    bool ended_ = false;
    double streamStart_ = 0;
    double lastTime_ = 0;
    bool haveLastTime_ = false;
    // Leaving out pictures nothing refers to, while catching up (codecs where that is exact only).
    bool canLeaveOut_ = false;
    std::optional<double> catchUpTarget_;
    std::vector<double> recentTimes_;  // the times of the last packets sent, in the order they came
};

}  // namespace lumivane::av
