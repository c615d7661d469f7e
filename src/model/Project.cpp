/*
 * Gives a new project its four tracks, each from its own Track::make call.
 */
#include "model/Project.h"

namespace lumivane {

Project::Project()
    : videoTracks{Track::make(TrackKind::video), Track::make(TrackKind::video)},
      audioTracks{Track::make(TrackKind::audio), Track::make(TrackKind::audio)} {}

}  // namespace lumivane
