#pragma once

#include <optional>

#include "model/TextStyle.h"
#include "render/PlacedImage.h"

namespace lumivane::TextRenderer {

// A title clip's text drawn and placed on a canvas of the given size (its centre at the style's
// x and y), or none when there is nothing to draw. Cached per style and canvas size. Main thread.
std::optional<PlacedImage> render(const TextStyle& style, double canvasWidth, double canvasHeight);

}  // namespace lumivane::TextRenderer
