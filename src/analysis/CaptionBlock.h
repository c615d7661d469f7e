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
};

}  // namespace lumivane
