#pragma once

#include "model/Clip.h"

namespace lumivane {

// The fill a new clip starts with; it shows on solid clips.
inline constexpr RGBA newClipColor{0.16, 0.16, 0.2, 1};

// A new clip of the kind on the track from start for length seconds, with a new random id and every
// other field at its default: no media, source start 0, speed 1, no fades or fade curves, gain 0 dB,
// no link, colour newClipColor, the default title style, and no grade, transform, transition,
// freeze, reverse, ramp or caption flag. Any thread.
Clip makeClip(ClipKind kind, const Uuid& track, double start, double length);

}  // namespace lumivane
