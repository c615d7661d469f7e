#include "playback/AudioScrubber.h"

namespace lumivane {

void AudioScrubber::rebuild(const Project&, MediaStore&) { ++rebuilds_; }

void AudioScrubber::silence() {
    lastSnippet_.reset();
    running_ = false;
}

}  // namespace lumivane
