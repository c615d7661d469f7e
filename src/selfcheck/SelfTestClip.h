#pragma once

#include <optional>

#include "model/Clip.h"

namespace lumivane {

// A clip that a self-check builds by hand: a new clip (makeClip) of the media from sourceStart at the
// speed. Any thread.
Clip selfTestClip(ClipKind kind, const Uuid& trackID, std::optional<Uuid> assetID, double start, double duration,
                  double sourceStart = 0, double speed = 1);

}  // namespace lumivane
