#pragma once

#include <cstdint>
#include <utility>

#include "media/MediaRuntime.h"
#include "platform/av/MediaReader.h"
#include "render/LayerPainter.h"

namespace lumivane {

// Turning decoded pictures upright. A picture is stored as decoded; its orientation says how it is
// turned for display (right: a quarter turn clockwise, left: a quarter turn the other way, down: a half
// turn), as the preferred transform of its track has it.

// The size of the picture once upright (width and height swap for a quarter turn).
std::pair<int, int> orientedSize(int storedWidth, int storedHeight, ImageOrientation orientation);

// Where a point of the upright picture lies in the stored one (continuous pixel coordinates, y down).
PixelMap uprightToStored(int storedWidth, int storedHeight, ImageOrientation orientation);

// Copies the picture upright into `into` (rows bytesPerLine apart, sized for the upright picture).
void drawUpright(const av::VideoFrame& picture, ImageOrientation orientation, std::uint8_t* into, int bytesPerLine);

}  // namespace lumivane
