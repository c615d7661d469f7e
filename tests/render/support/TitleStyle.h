#pragma once

#include <string>

#include "model/TextStyle.h"

namespace lumivane::testsupport {

// A title's style with the text at the size (points for a 1080-pixel-high canvas), the rest default.
inline TextStyle titled(const std::string& text, double size = 110) {
    TextStyle style;
    style.string = text;
    style.size = size;
    return style;
}

}  // namespace lumivane::testsupport
