#pragma once

#include <memory>

#include "model/Project.h"
#include "platform/av/CompositionFrameSource.h"

namespace lumivane {

class MediaStore;

// The composed pictures of a project: its timeline built with video and without sound at width x height,
// and a frame source over that build (which holds what it reads, so it outlives the build). None when
// nothing could be built or the build has no composition. Main thread (the build reads the store).
std::unique_ptr<av::CompositionFrameSource> pictureFrames(const Project& project, MediaStore& media, double width,
                                                          double height);

}  // namespace lumivane
