/*
 * Sets identity, place, kind and colour, and leaves the remaining fields to the initial values
 * declared in Clip.
 */
#include "model/ClipDefaults.h"

namespace lumivane {

Clip makeClip(ClipKind kind, const Uuid& track, double start, double length) {
    Clip clip;
    clip.id = Uuid::random();
    clip.trackID = track;
    clip.kind = kind;
    clip.start = start;
    clip.duration = length;
    clip.color = newClipColor;
    return clip;
}

}  // namespace lumivane
