#pragma once

#include <cstdint>
#include <memory>
#include <optional>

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
// One thread at a time; every call may block.
class TrackFrameReader {
public:
    explicit TrackFrameReader(VideoOutput out, std::int64_t planesPast = 0);
    ~TrackFrameReader();
    TrackFrameReader(const TrackFrameReader&) = delete;
    TrackFrameReader& operator=(const TrackFrameReader&) = delete;

    // The picture showing at source second `time` of the source's track: the last one at or before it
    // (the first one when the time lies before every picture, the last one past the end).
    Result<VideoFrame> frameAt(const CompositionSource& source, double time);

    // How many times the reader has opened a file and moved to a time, for checks.
    int opens() const { return opens_; }
    int seeks() const { return seeks_; }

private:
    Result<void> open(const CompositionSource& source);
    Result<VideoFrame> converted();

    VideoOutput out_;
    std::int64_t planesPast_ = 0;
    std::shared_ptr<const MediaFileInfo> file_;
    int streamIndex_ = -1;
    std::unique_ptr<StreamDecoder> decoder_;
    std::unique_ptr<VideoScaler> scaler_;
    FramePtr current_, pending_;
    double currentTime_ = 0, pendingTime_ = 0;
    bool haveCurrent_ = false, havePending_ = false, ended_ = false;
    std::optional<VideoFrame> convertedCurrent_;
    FramePool pool_;
    int opens_ = 0, seeks_ = 0;
};

}  // namespace lumivane::av
