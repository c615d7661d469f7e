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
// A file's tracks keep one clock: a clip's source seconds are the file's own (SourceBounds), on every
// track alike. A track whose media begins after the clip's source start (pictures starting half a
// second after the sound) is placed that much later into the clip, played at the clip's speed, and
// leaves the clip empty before it; so a second of the pictures and the same second of the sound land
// together. `standIn` is the one exception: a clip starting before that second shows the track from it
// at its start (the pictures of MediaRuntime::pictureClockStart, less than a frame after the sound);
// −infinity for none.
//
//   timeline   |--clip A--|      |--clip B (speed 2)--|
//   track       [A's media]      [B's media, played in half the time]
//                         ^ write position after A            ^ after B
//
// It runs on the caller's thread and touches only the track and the write position.

// Places the clip: constant speed by scaling, a freeze frame by stretching one frame (1/60 s), media
// that ends early by shortening, and a ramp as short linear pieces: about one per 1/30 s of each ramp
// section (4 to 90 per section), single pieces for the steady stretches. True when media was placed;
// the write position then stands at the end of the placed media. False changes nothing (a ramp whose
// placing fails part-way has its pieces taken away again).
// A freeze frame of a second the track has no media for yet stays empty.
bool insertClip(const Clip& clip, const av::CompositionSource& source, const av::TimeRange& sourceRange,
                double standIn, av::CompositionTrack& track, av::MediaTime& writePosition);
// The same for a track no other second stands in for (sound).
bool insertClip(const Clip& clip, const av::CompositionSource& source, const av::TimeRange& sourceRange,
                av::CompositionTrack& track, av::MediaTime& writePosition);

}  // namespace lumivane
