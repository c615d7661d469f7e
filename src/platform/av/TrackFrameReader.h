#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/Result.h"
#include "platform/av/AvHandles.h"
#include "platform/av/Composition.h"
#include "platform/av/FramePool.h"
#include "platform/av/MediaReader.h"

namespace lumivane::av {

class StreamDecoder;
class VideoScaler;

// Reads the pictures of one composition track's media in play order. It keeps its decoder between
// requests and decodes forward from where it stands; it seeks only on a discontinuity (a time behind
// the picture it holds, a time past the next keyframe, another file). A picture is converted to BGRA
// only when it is handed out, and handed out again without work while it stays the one showing.
//
// With `planesPast` above 0, a picture of more pixels than that which needs no conversion but to BGRA
// (DecodedPlanes.h) is handed out as its decoded planes, without pixels: whoever needs them converts it
// (withPixels), and a frame that reaches an encoder untouched is never converted at all.
//
// With fast scaling (a live reader) and a wanted size of half the stream's or less, the decoder halves the
// pictures while it decodes them where it can (StreamDecoder::halveInBands), and the conversion starts
// from those halves.
//
// With `convertAside`, a picture that is probably the one to hand out (at the asked time, or the next one
// is due after it) is converted on another thread while the decoder reads on to the next one, which tells
// for sure: a reader asked for single pictures then hands its picture out as soon as that one is decoded.
//
// One thread at a time; every call may block.
class TrackFrameReader {
public:
    // `decoderThreads` as StreamDecoder::open takes them (0: as many as suit the machine); pictures of
    // more than `planesPast` pixels come as decoded planes where they can (0: always as pixels).
    explicit TrackFrameReader(VideoOutput out, int decoderThreads = 0, std::int64_t planesPast = 0,
                              bool convertAside = false);
    ~TrackFrameReader();
    TrackFrameReader(const TrackFrameReader&) = delete;
    TrackFrameReader& operator=(const TrackFrameReader&) = delete;

    // The picture showing at source second `time` of the source's track: the last one at or before it
    // (the first one when the time lies before every picture, the last one past the end).
    Result<VideoFrame> frameAt(const CompositionSource& source, double time);

    // Whether the file the reader has open is no longer the one at its path (replaced, edited, gone) since
    // it opened it; false while it has none open.
    bool fileChanged() const;

    // How many times the reader has opened a file and moved to a time, for checks.
    int opens() const { return opens_; }
    int seeks() const { return seeks_; }
    // The decoding threads of the decoder it has open (0 while it has none), for checks.
    int decoderThreads() const;
    // How many pictures of the decoder it has open came halved while they were decoded, for checks.
    int halvedWhileDecoding() const;

private:
    Result<void> open(const CompositionSource& source);
    Result<VideoFrame> converted();
    // Whether the picture held is probably the last one at or before `time`: at that very time, or the
    // next one due after it.
    bool likelyLast(double time) const;

    VideoOutput out_;
    int decoderThreads_ = 0;
    std::int64_t planesPast_ = 0;
    bool convertAside_ = false;
    std::shared_ptr<const MediaFileInfo> file_;
    // The opened file's identity on disk when it was opened: device, file number, size, modification time.
    struct FileIdentity {
        std::uint64_t device = 0, number = 0;
        std::int64_t size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };
    static std::optional<FileIdentity> identityOf(const std::string& path);
    std::optional<FileIdentity> identity_;
    int streamIndex_ = -1;
    std::unique_ptr<StreamDecoder> decoder_;
    std::unique_ptr<VideoScaler> scaler_;
    FramePtr current_, pending_;
    FramePtr currentHalved_, pendingHalved_;  // their halves, when the decoder made them while decoding
    double currentTime_ = 0, pendingTime_ = 0;
    bool haveCurrent_ = false, havePending_ = false, ended_ = false;
    std::optional<VideoFrame> convertedCurrent_;
    FramePool pool_;
    int opens_ = 0, seeks_ = 0;
};

}  // namespace lumivane::av
