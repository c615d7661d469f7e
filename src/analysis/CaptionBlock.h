#pragma once

#include <string>
#include <vector>

#include "model/Uuid.h"

namespace lumivane {

// One caption phrase on the timeline: timed words of one clip's speech.
struct CaptionBlock {
    struct Word {
        double start = 0;  // timeline seconds
        std::string text;
        double source = 0;  // seconds in the media
    };
    Uuid clipID;
    Uuid assetID;
    double start = 0;  // timeline seconds
    double end = 0;
    std::vector<Word> words;

    // The block's identity: the clip's id, "@", and the media time of its first word in whole
    // milliseconds cut toward zero (0 without words). Moving the clip does not change it.
    std::string key() const;
};

}  // namespace lumivane
