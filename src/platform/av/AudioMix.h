#pragma once

#include <cstdint>
#include <vector>

#include "platform/av/AudioMixInputParameters.h"

namespace lumivane::av {

// The levels of a composition's audio tracks: one input per mixed track, in the order the tracks were
// made. A value shared read-only once built; any thread may read it.
struct AudioMix {
    std::vector<AudioMixInputParameters> inputParameters;

    // The input of a composition track, or null when the mix has none for it.
    const AudioMixInputParameters* parameters(std::int32_t trackID) const {
        for (const AudioMixInputParameters& input : inputParameters)
            if (input.trackID() == trackID) return &input;
        return nullptr;
    }
};

}  // namespace lumivane::av
