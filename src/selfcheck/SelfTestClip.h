#pragma once

#include <optional>

#include "model/Clip.h"

namespace lumivane {

// A clip that a self-check builds by hand, with the self-check clip defaults: a new random id, no fades
// or fade curves, gain 0 dB, no link, colour (0.16, 0.16, 0.2, 1), the default title style, and no
// grade, transform, transition, freeze, reverse, ramp or caption flag. Any thread.
Clip selfTestClip(ClipKind kind, const Uuid& trackID, std::optional<Uuid> assetID, double start, double duration,
                  double sourceStart = 0, double speed = 1);

}  // namespace lumivane
