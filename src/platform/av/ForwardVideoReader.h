#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "model/Result.h"
#include "platform/av/MediaReader.h"

namespace lumivane::av {

class StreamDecoder;
class VideoScaler;

// Reads one video track from its start to its end, one decoded picture at a time. Each picture's time is
// known before it is converted, so pictures nobody wants cost only their decoding, and converted pictures
// go into buffers the caller hands back for reuse (a long read allocates nothing per picture).
//
// Threads: open() may block and may be called on any thread; next() and picture() block and must be called
// from one thread at a time; cancel() may be called from any thread at any time, after which every call
// returns ErrorKind::cancelled.
class ForwardVideoReader {
    struct PrivateTag {};

public:
    // Pictures come as BGRA fitted within the output's limits (or at its exact size), never rotated.
    static Result<std::unique_ptr<ForwardVideoReader>> open(const std::string& path, int streamIndex, VideoOutput out);

    explicit ForwardVideoReader(PrivateTag);
    ~ForwardVideoReader();
    ForwardVideoReader(const ForwardVideoReader&) = delete;
    ForwardVideoReader& operator=(const ForwardVideoReader&) = delete;

    // Decodes the next picture and gives its time (seconds, in the file's time), or none past the end.
    Result<std::optional<double>> next();
    // Converts the picture last decoded into `into`. Its pixel buffer is reused when nothing else holds it
    // and it is large enough; otherwise a new one is made.
    Result<void> picture(VideoFrame& into);

    void cancel();

private:
    std::atomic<bool> cancelled_{false};
    VideoOutput out_;
    std::unique_ptr<StreamDecoder> decoder_;
    std::unique_ptr<VideoScaler> scaler_;
    struct Frame;
    std::unique_ptr<Frame> frame_;
    double time_ = 0;
    bool holding_ = false;  // a decoded picture is in frame_
};

}  // namespace lumivane::av
