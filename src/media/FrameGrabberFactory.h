#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/av/FrameGrabber.h"

namespace lumivane {

class MediaRuntime;

// The one way the media store makes frame grabbers: a grabber of the runtime's video track that decodes
// on its own serial "lumivane.grab" worker, turns pictures upright and fits them within the maximum size.
//
// `tolerance` (seconds, before and after) lets the grabber use a nearby picture instead of decoding to the
// exact time; none means the exact picture showing at the time. Sources whose colour encoding isn't
// standard are read with their reader settings (HLG and PQ converted to BT.709 as they are decoded; log
// pictures go through their log cube once decoded and scaled) and always at the exact time. Null when the
// runtime has no video track.
// Any thread.
std::shared_ptr<av::FrameGrabber> makeFrameGrabber(const MediaRuntime& runtime, std::optional<double> tolerance,
                                                   int maxWidth, int maxHeight);

// makeFrameGrabber's shape, so tests can hand the store grabbers of their own.
using FrameGrabberFactory = std::function<std::shared_ptr<av::FrameGrabber>(
    const MediaRuntime& runtime, std::optional<double> tolerance, int maxWidth, int maxHeight)>;

}  // namespace lumivane
