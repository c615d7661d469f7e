#pragma once

#include <optional>

#include "model/Clip.h"
#include "model/MediaAsset.h"
#include "model/Project.h"

namespace lumivane {

// A clip that a self-check builds by hand: a new clip (makeClip) of the media from sourceStart at the
// speed. Any thread.
Clip selfTestClip(ClipKind kind, const Uuid& trackID, std::optional<Uuid> assetID, double start, double duration,
                  double sourceStart = 0, double speed = 1);

// Appends a video clip of the asset on the project's first video track, from 0 s for `duration` seconds,
// source from 0 at speed 1; nothing for a project without video tracks. Used inside one commit, so the
// append is one undo step. Any thread.
void appendAssetClip(Project& project, const MediaAsset& asset, double duration);

}  // namespace lumivane
