#pragma once

#include <string>

#include "model/Rgba.h"

namespace lumivane {

// The title of a text clip; every other kind carries the default style.
struct TextStyle {
    std::string string = "Text";  // may hold line breaks
    std::string fontName;         // family or font name; empty = the system font
    bool bold = true;
    double size = 110;            // points for a frame 1080 pixels high; scales with the frame height
    RGBA color{1, 1, 1, 1};
    double x = 0.5;               // fraction of the frame width, 0.5 = centre
    double y = 0.5;               // fraction of the frame height

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

}  // namespace lumivane
