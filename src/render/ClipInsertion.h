#pragma once

#include "model/Clip.h"
#include "platform/av/Composition.h"
#include "platform/av/MediaFile.h"
#include "platform/av/MediaTime.h"

namespace lumivane {

// Placing one clip's media on a composition track, for the timeline build (pictures and sound).
//
// Times go to the composition as whole 1/60000ths of a second (seconds × 60000, rounded half away
// from zero). Each composition track has a write position: a clip may only be placed at or after it,
// so clips that would overlap on one track are refused. The source range is the stretch of media the
// file offers on that track (seconds, the file's own time).
//
//   timeline   |--clip A--|      |--clip B (speed 2)--|
//   track       [A's media]      [B's media, played in half the time]
//                         ^ write position after A            ^ after B
//
// Both functions run on the caller's thread and touch only the track and the write position.

// Places the clip: constant speed by scaling, a freeze frame by stretching one frame (1/60 s), a ramp
// by insertRampedClip, and media that ends early by shortening. True when media was placed; the write
// position then stands at the end of the placed media. False changes nothing.
bool insertClip(const Clip& clip, const av::CompositionSource& source, const av::TimeRange& sourceRange,
                av::CompositionTrack& track, av::MediaTime& writePosition);

// A ramped clip as short linear pieces: about one per 1/30 s of each ramp section (4 to 90 per section),
// single pieces for the steady stretches. All pieces or none: when placing one fails, the pieces
// already placed are taken away again and the write position is left as it was.
bool insertRampedClip(const Clip& clip, const av::CompositionSource& source, const av::TimeRange& sourceRange,
                      av::CompositionTrack& track, av::MediaTime& writePosition);

}  // namespace lumivane
