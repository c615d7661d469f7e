#pragma once

#include <cstdint>
#include <vector>

#include "platform/av/VideoComposition.h"
#include "render/CaptionRenderer.h"
#include "render/RenderLayers.h"

namespace lumivane {

// The one instruction of a built timeline: the render layers in drawing order (later ones cover
// earlier ones), the canvas they are laid out on, where the output window lies in it, the caption
// lines drawn over the output, and whether enlarged source frames go through the upscaler.
// Fixed at creation; read by the compositor from any thread.
class TimelineInstruction final : public av::VideoCompositionInstruction {
public:
    TimelineInstruction(av::MediaTimeRange timeRange, RenderLayers layers, std::vector<std::int32_t> trackIDs,
                        std::vector<CaptionLayer> captions, bool upscale, double canvasWidth, double canvasHeight,
                        double offsetX, double offsetY)
        : VideoCompositionInstruction(timeRange, std::move(trackIDs)),
          layers(std::move(layers)),
          captions(std::move(captions)),
          upscale(upscale),
          canvasWidth(canvasWidth),
          canvasHeight(canvasHeight),
          offsetX(offsetX),
          offsetY(offsetY) {}

    const RenderLayers layers;
    const std::vector<CaptionLayer> captions;
    const bool upscale;
    const double canvasWidth;
    const double canvasHeight;
    // The output window's top-left corner in the canvas, in canvas pixels, y from the top.
    const double offsetX;
    const double offsetY;
};

}  // namespace lumivane
