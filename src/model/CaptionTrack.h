#pragma once

#include <optional>
#include <string>

#include "model/Rgba.h"

namespace lumivane {

// How captions look. Every key may be missing in a file; the defaults below stand in.
struct CaptionStyle {
    double size = 64;
    double y = 0.78;  // vertical position, fraction of the frame height
    bool highlight = true;  // the spoken word is lit
    RGBA textColor{1, 1, 1, 1};
    RGBA highlightColor{1, 0.84, 0.25, 1};
    bool outline = true;
    RGBA outlineColor{0, 0, 0, 1};

    friend bool operator==(const CaptionStyle&, const CaptionStyle&) = default;
};

// The project's caption settings.
struct CaptionTrack {
    bool hidden = false;  // captions are neither shown nor exported
    CaptionStyle style;

    friend bool operator==(const CaptionTrack&, const CaptionTrack&) = default;
};

// One correction of the captions of one media file.
struct CaptionFix {
    double start = 0;  // source time of the corrected word
    std::string text;
    std::optional<bool> merged;

    friend bool operator==(const CaptionFix&, const CaptionFix&) = default;
};

}  // namespace lumivane
