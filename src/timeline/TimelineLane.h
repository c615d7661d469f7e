#pragma once

#include <cstddef>
#include <optional>

#include "model/Track.h"

namespace lumivane {

// What lies under a height of the timeline canvas:
//   track     a track's row (with the 1-point gap under it); `track` and its `index` in its kind's list
//   newVideo  the new-video band and everything above it (the caption lane too)
//   newAudio  the new-audio band under the audio rows and everything below it
//   none      between rows where no row is, such as the divider between video and audio
struct TimelineLane {
    enum class Kind { track, newVideo, newAudio, none };

    Kind kind = Kind::none;
    std::optional<Track> track;  // set for Kind::track
    std::size_t index = 0;

    friend bool operator==(const TimelineLane&, const TimelineLane&) = default;
};

}  // namespace lumivane
