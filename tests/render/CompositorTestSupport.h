/*
 * Builds the inputs of the painting tests: pictures filled from a function of the coordinates,
 * layers with a single source, and an instruction that carries them over ten seconds. Colours are
 * passed as {r, g, b, a} while memory holds b, g, r, a, so pictureOf and pixelAt have to swap the
 * same two bytes.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/av/MediaReader.h"
#include "render/TimelineInstruction.h"

namespace lumivane::testsupport {

// A BGRA premultiplied picture filled by fn(x, y) → {r, g, b, a} (0...255).
template <class Fn>
av::VideoFrame pictureOf(int width, int height, Fn fn) {
    av::VideoFrame f;
    f.width = width;
    f.height = height;
    // Rows are packed without padding, and the address below relies on it by stepping in widths:
    // in a picture 3 wide, pixel (1, 2) starts at byte (2 × 3 + 1) × 4 = 28.
    f.bytesPerLine = width * 4;
    f.pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::array<int, 4> c = fn(x, y);
            std::uint8_t* p = f.pixels->data() + (static_cast<std::size_t>(y) * width + x) * 4;
            // The casts don't clamp, so a 256 from fn would be stored as 0.
            p[0] = static_cast<std::uint8_t>(c[2]);
            p[1] = static_cast<std::uint8_t>(c[1]);
            p[2] = static_cast<std::uint8_t>(c[0]);
            p[3] = static_cast<std::uint8_t>(c[3]);
        }
    return f;
}

inline av::VideoFrame solidPicture(int width, int height, std::array<int, 4> rgba) {
    return pictureOf(width, height, [&](int, int) { return rgba; });
}

// {r, g, b, a} of a pixel of a composed frame.
inline std::array<int, 4> pixelAt(const av::VideoFrame& f, int x, int y) {
    // Steps by bytesPerLine, so frames with padded rows are read correctly too.
    const std::uint8_t* p = f.pixels->data() + static_cast<std::size_t>(y) * f.bytesPerLine + x * 4;
    return {p[2], p[1], p[0], p[3]};
}

// A layer drawn from start to end with the given source and nothing else.
inline RenderLayer plainLayer(RenderLayer::Source source, double start = 0, double end = 10) {
    RenderLayer layer;
    layer.start = layer.fadeStart = start;
    layer.end = layer.fadeEnd = end;
    layer.source = std::move(source);
    return layer;
}

inline TimelineInstruction instructionOf(std::vector<RenderLayer> layers, double canvasWidth, double canvasHeight,
                                         std::vector<std::int32_t> tracks = {}, bool upscale = false,
                                         std::vector<CaptionLayer> captions = {}, double offsetX = 0,
                                         double offsetY = 0) {
    // Ten seconds matches the default end of plainLayer.
    return TimelineInstruction({av::MediaTime{0, 60000}, av::MediaTime::fromSeconds(10)}, std::move(layers),
                               std::move(tracks), std::move(captions), upscale, canvasWidth, canvasHeight, offsetX,
                               offsetY);
}

}  // namespace lumivane::testsupport
