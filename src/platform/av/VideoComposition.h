#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "model/Result.h"
#include "platform/av/MediaReader.h"
#include "platform/av/MediaTime.h"

namespace lumivane::av {

// What a compositor is told to draw over a span of composition time. The compositor's own
// instruction type derives from this and adds what it needs; this layer reads only the fields here.
class VideoCompositionInstruction {
public:
    VideoCompositionInstruction(MediaTimeRange timeRange, std::vector<std::int32_t> requiredSourceTrackIDs)
        : timeRange(timeRange), requiredSourceTrackIDs(std::move(requiredSourceTrackIDs)) {}
    virtual ~VideoCompositionInstruction() = default;

    const MediaTimeRange timeRange;
    // The composition tracks whose pictures each frame needs, in order.
    const std::vector<std::int32_t> requiredSourceTrackIDs;
};

// One output frame to compose: the time, the instruction, and the decoded picture of every required
// track that has media at that time (tracks in a gap have none).
struct CompositionRequest {
    double compositionTime = 0;  // seconds
    const VideoCompositionInstruction* instruction = nullptr;
    int renderWidth = 0;
    int renderHeight = 0;
    std::vector<std::pair<std::int32_t, VideoFrame>> sourceFrames;
    // Asked between parts of the work when set: true means the frame is no longer wanted, and the
    // compositor may stop and fail with a cancelled error.
    std::function<bool()> abandoned;
    // For live playback: a picture the compositor decodes itself (a reversed one) that takes long may be
    // given a nearby one instead, so that playing goes on. Otherwise (exports, checks, stills) every
    // picture is the exact one, however long it takes (until abandoned).
    bool live = false;

    // The picture of a track, or null when the track has none at this time.
    const VideoFrame* sourceFrame(std::int32_t trackID) const {
        for (const auto& [id, frame] : sourceFrames)
            if (id == trackID) return &frame;
        return nullptr;
    }
};

// Draws output frames from requests. compose() may be called from any thread, also for several
// requests at once; implementations keep no state between requests that would make that unsafe.
class VideoCompositor {
public:
    virtual ~VideoCompositor() = default;
    // A renderWidth × renderHeight picture (BGRA, premultiplied). Fails only for a request it can't
    // draw at all (an instruction of another kind, no output size). A source picture may come as its
    // decoded planes only (VideoFrame::planes): one handed on untouched stays so, one drawn is converted.
    virtual Result<VideoFrame> compose(const CompositionRequest& request) = 0;
    // Work a compose at composition second `time` would do whatever the source pictures turn out to be
    // (tables made once and kept), done ahead while the pictures are still being read. Optional; any
    // thread, like compose().
    virtual void prepareFor(const VideoCompositionInstruction& instruction, double time) const {
        (void)instruction;
        (void)time;
    }
};

// How the pictures of a composition become output frames: the compositor, its one instruction, the
// frame rate and the output size. Output frames are standard-dynamic-range BT.709 (primaries, transfer
// and Y'CbCr matrix); they carry no other tag. A value shared read-only once made.
struct VideoComposition {
    std::shared_ptr<VideoCompositor> compositor;
    std::shared_ptr<const VideoCompositionInstruction> instruction;
    MediaTime frameDuration{1, 30};
    double renderWidth = 0;
    double renderHeight = 0;
};

}  // namespace lumivane::av
