#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>

#include "model/Result.h"
#include "platform/av/VideoComposition.h"
#include "render/TimelineInstruction.h"

namespace lumivane {

// Draws every output frame of a built timeline from its instruction's render layers, on the processor:
// premultiplied 8-bit BGRA, one fused pass per layer (fit to the canvas, log cube, wipe crop in canvas
// coordinates, transform with bilinear sampling, grade cube, opacity, source-over), the output's rows
// split into bands composed in parallel. The canvas is composed only where the output window shows it;
// on each row, what a layer above covers opaquely is left out of the layers below (and of the black
// behind them). Captions are drawn over the output afterwards, in output pixels.
//
// A layer whose picture is missing (no source frame, no reversed frame, an empty picture) is left out
// and the frame is still made. Frames are standard-dynamic-range BT.709.
//
// Thread contract: every entry may be called from any thread, several at once; the compositor keeps
// no state between frames. Layers are read, never changed.
class TimelineCompositor final : public av::VideoCompositor {
public:
    // The picture of a frame-source layer (by its position in the instruction's layers), or none.
    using PictureFor = std::function<std::optional<av::VideoFrame>(std::size_t index, const RenderLayer& layer)>;

    // A frame for the composition: t = the request's time + 1e-4 s (a layer starting up to 0.1 ms after
    // the frame's time already shows). Track layers take the request's source frames; reversed layers
    // their reversed frames. Fails only for an instruction of another kind or an output of no size, or
    // as cancelled when the request is abandoned meanwhile.
    Result<av::VideoFrame> compose(const av::CompositionRequest& request) override;
    // Packs the colour cubes of the layers showing at the time (the request's time + 1e-4 s), which
    // compose() then finds packed.
    void prepareFor(const av::VideoCompositionInstruction& instruction, double time) const override;

    // The picture at time t (used unchanged), W × H, with the frame-source pictures from pictureFor. Once
    // `abandoned` says so, the rows not begun yet are left as they are. A `live` frame (playback) is drawn
    // on a thread per `livePixelsPerTask` pixels of it; any other on as many as the machine has.
    static av::VideoFrame composeFrame(const TimelineInstruction& instruction, double t, int width, int height,
                                       const PictureFor& pictureFor, const std::function<bool()>& abandoned = {},
                                       bool live = false);
    // Each thread drawing a frame wakes a helper and brings the pictures and colour cubes into another
    // core's cache: for a frame that is in time anyway, more of them cost more than they save.
    static constexpr std::int64_t livePixelsPerTask = std::int64_t{1} << 17;
    // The same with ready pictures for the frame-source layers (scrub proxies), by layer position.
    static av::VideoFrame composeScrubFrame(const TimelineInstruction& instruction,
                                            const std::map<std::size_t, av::VideoFrame>& pictures, double t, int width,
                                            int height);
    // The same without any source frames: only image and colour layers and the captions.
    static av::VideoFrame renderFrame(const TimelineInstruction& instruction, double t, int width, int height);
};

}  // namespace lumivane
