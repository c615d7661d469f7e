#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>

#include "model/Result.h"
#include "platform/av/MediaFile.h"

namespace lumivane::av {

// Still pictures of one video track, made on request, e.g. for thumbnails, scrubbing and the viewer.
// A reference type: hold it by shared_ptr.
//
// Threads: requestImage() and cancelAll() may be called from any thread and return at once. Completions
// run later on the grabber's worker, one at a time, in the order of the requests, and may block that worker
// (so keep them short: the workers may be shared with other grabbers). Each request's completion is called exactly once: with an
// image and its time, or with no image and an error (ErrorKind::cancelled when it was cancelled).
class FrameGrabber {
public:
    // image: Format_RGB32 (opaque) or Format_ARGB32_Premultiplied. actualTime: the time of the picture
    // delivered, in the file's time (the requested time when there is none).
    using Completion = std::function<void(std::optional<QImage> image, double actualTime, std::optional<Error> error)>;

    virtual ~FrameGrabber() = default;

    // Asks for the picture at `time` (seconds, in the file's time).
    virtual void requestImage(double time, Completion completion) = 0;
    // Every request not yet completed ends without an image; requests made afterwards are served as usual.
    virtual void cancelAll() = 0;
};

struct FrameGrabberSettings {
    // How far before and after the requested time the picture may be. With both 0 the picture is the
    // one showing at that time; otherwise the picture nearest the time within the window, or, when the
    // window holds none, still the one showing at that time.
    double toleranceBefore = 0, toleranceAfter = 0;
    // 0 = no limit. Larger pictures are scaled down to fit, keeping their aspect; the limits apply to the
    // picture as delivered (after orientation, when applied).
    int maxWidth = 0, maxHeight = 0;
    // Turn the picture as the track's preferred transform says, so it shows upright.
    bool applyOrientation = true;
    // HLG and PQ pictures come converted to standard-dynamic-range BT.709 (see HdrConverter.h).
    bool convertHDR = false;
    // The name of the grabber's queue, carried by the thread that runs its work (cut to the 15 characters
    // Linux allows).
    std::string queueLabel = "lumivane.grab";
};

// A grabber that decodes the file itself, on a serial queue of its own that runs on the process's shared
// "lumivane.grab" workers (as many as the machine has cores, at least four; none while nothing is asked).
// Its decoder stays open between requests, so that a request at or shortly after the last picture decoded
// continues decoding forward instead of seeking back to a keyframe; of the grabbers that no request waits
// for, only the three used last keep their decoders open (the others open the file again on their next
// request). Pictures of up to 640 × 480 are decoded by one thread, larger ones by at most four, and each is
// converted on the worker alone. The file is
// opened on the first request; a file that can't be opened fails every request. Dropping the last
// reference stops the worker without waiting for it: requests still pending complete without an image.
// Any thread; does not block.
std::shared_ptr<FrameGrabber> makeDecodingFrameGrabber(const std::string& path, const TrackInfo& videoTrack,
                                                       FrameGrabberSettings settings);

// How many decoders of the grabbers above are open now, in the whole process. Any thread.
int openGrabberDecoders();

}  // namespace lumivane::av
