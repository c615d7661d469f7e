#pragma once

#include <vector>

#include "model/MediaAsset.h"
#include "model/Project.h"

namespace lumivane {

// The timelines the format check renders and exports. Any thread.
namespace FormatTimelines {

// One video file alone: the file's size, the nearest standard rate, and one clip from 0 for at most 1.5 s.
Project oneClip(const MediaAsset& video);

// Every asset, with the video files end to end on V1 from 0, each for at most 2 s, on a 1920x1080 30 fps
// timeline. Sound files and pictures get no clip.
Project mixed(const std::vector<MediaAsset>& assets);

// Where a clip of the mixed timeline is looked at: 1 s into it, or halfway through a clip shorter than 2 s,
// so that the frame always shows the clip itself.
double mixedSampleTime(const Clip& clip);

}  // namespace FormatTimelines

}  // namespace lumivane
