#include "render/TimelineCompositor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "model/Easing.h"
#include "platform/av/AvError.h"
#include "platform/av/DecodedPlanes.h"
#include "platform/av/FramePool.h"
#include "platform/av/ReverseFrames.h"
#include "platform/color/SourceColor.h"
#include "platform/dispatch/ConcurrentFor.h"
#include "render/LayerPainter.h"
#include "render/PictureOrientation.h"
#include "render/TextRenderer.h"
#include "render/Upscaler.h"

namespace lumivane {

namespace {

// Composition times are shifted this far so that a layer starting just after a frame's time shows.
constexpr double frameLead = 1e-4;
// Rows per band of the parallel pass.
constexpr int bandRows = 16;

PictureView viewOf(const av::VideoFrame& frame) {
    return {frame.pixels->data(), frame.width, frame.height, frame.bytesPerLine, frame.opaque};
}

PictureView viewOf(const QImage& image) {
    return {image.constBits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine()),
            !image.hasAlphaChannel()};
}

// The compositor's integer form of a cube, made once per cube.
CubeView cubeView(const std::shared_ptr<const void>& owner, const float* entries, int size) {
    return {entries, size, PackedCube::of(owner, entries, size)};
}

// The cubes a layer's pixels go through, in order: its footage's log cube (`logCube`, if any), then its look.
std::vector<CubeView> cubesOf(const RenderLayer& layer, const std::shared_ptr<const std::vector<float>>& logCube) {
    std::vector<CubeView> cubes;
    if (logCube) cubes.push_back(cubeView(logCube, logCube->data(), SourceColors::logCubeSize));
    if (layer.cube) cubes.push_back(cubeView(layer.cube, layer.cube->rgba.data(), GradeCube::size));
    return cubes;
}

bool isFootage(const RenderLayer& layer) { return layer.isFrameSource(); }

// A title layer's picture, drawn now unless the title cache holds it.
std::optional<PlacedImage> titlePicture(const RenderLayer::Title& title) {
    auto placed = TextRenderer::render(title.style, title.canvasWidth, title.canvasHeight, title.font);
    if (!placed || placed->image.isNull()) return std::nullopt;
    if (placed->image.format() != QImage::Format_ARGB32_Premultiplied)
        placed->image = placed->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return placed;
}

// Everything one layer needs while the bands are painted; keeps its pictures alive.
struct PreparedLayer {
    std::optional<av::VideoFrame> frame;
    QImage title;
    std::shared_ptr<const std::vector<float>> logCube;
    std::optional<LayerPainter> painter;
    // The layer is its opaque frame, pixel for pixel over the whole output, untouched (no cube, full
    // opacity, no crop): on its own it is the output, and no pixels need painting.
    bool wholeOutput = false;
    // Such a layer whose frame came as decoded planes only gets its painter (and its frame its pixels)
    // once the frame is drawn after all: this is what the painter is then made with.
    std::optional<std::pair<PixelMap, LayerPainter::Clip>> unpainted;
    float opacity = 1;
};

// The frame with its BGRA pixels (see withPixels); none when they can't be made.
bool givePixels(std::optional<av::VideoFrame>& frame) {
    if (frame->pixels) return true;
    auto converted = av::withPixels(*frame);
    if (!converted) return false;
    frame = std::move(*converted);
    return true;
}

// One run covering both when they touch or overlap, else the longer one.
LayerPainter::Span widest(LayerPainter::Span a, LayerPainter::Span b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (a.begin <= b.end && b.begin <= a.end) return {std::min(a.begin, b.begin), std::max(a.end, b.end)};
    return a.end - a.begin >= b.end - b.begin ? a : b;
}

void fillBlack(std::uint8_t* row, int from, int to) {
    for (int x = from; x < to; ++x) {
        row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 0;
        row[x * 4 + 3] = 255;
    }
}

struct Placement {  // canvas = scale × upright picture + (x, y)
    double scale = 1, x = 0, y = 0;
};

std::optional<PreparedLayer> prepare(const TimelineInstruction& in, std::size_t index, double t, int width,
                                     int height, const TimelineCompositor::PictureFor& pictureFor) {
    const RenderLayer& layer = in.layers[index];
    if (!(layer.start <= t && t < layer.end)) return std::nullopt;
    const double opacity = layer.opacity(t);
    if (opacity <= 0.001) return std::nullopt;

    const double cw = in.canvasWidth, ch = in.canvasHeight;
    const double inf = std::numeric_limits<double>::infinity();
    // The crop, in canvas coordinates before the transform.
    double cropX0 = -inf, cropY0 = -inf, cropX1 = inf, cropY1 = inf;

    PreparedLayer prepared;
    std::vector<CubeView> cubes;
    PictureView picture;
    Placement placement;
    PixelMap toStored;  // upright picture → stored picture
    bool flat = false;
    float color[4] = {0, 0, 0, 0};

    if (const auto* image = std::get_if<RenderLayer::Image>(&layer.source)) {
        if (image->image.isNull()) return std::nullopt;
        picture = viewOf(image->image);
        placement = {image->scale, image->x, image->y};
    } else if (const auto* title = std::get_if<RenderLayer::Title>(&layer.source)) {
        auto placed = titlePicture(*title);
        if (!placed) return std::nullopt;
        prepared.title = std::move(placed->image);
        picture = viewOf(prepared.title);
        placement = {1, double(placed->x), double(placed->y)};
    } else if (const auto* solid = std::get_if<RenderLayer::Color>(&layer.source)) {
        flat = true;
        const RGBA& c = solid->color;
        const float a = static_cast<float>(clamped(0, 1, c.a));
        color[0] = static_cast<float>(clamped(0, 1, c.b)) * a;
        color[1] = static_cast<float>(clamped(0, 1, c.g)) * a;
        color[2] = static_cast<float>(clamped(0, 1, c.r)) * a;
        color[3] = a;
        cropX0 = 0, cropY0 = 0, cropX1 = cw, cropY1 = ch;
    } else {
        if (!pictureFor) return std::nullopt;
        prepared.frame = pictureFor(index, layer);
        if (!prepared.frame || (!prepared.frame->pixels && !prepared.frame->planes)) return std::nullopt;
        ImageOrientation orientation = ImageOrientation::up;
        if (const auto* track = std::get_if<RenderLayer::Track>(&layer.source)) orientation = track->orientation;
        if (const auto* reversed = std::get_if<RenderLayer::Reversed>(&layer.source)) orientation = reversed->orientation;
        auto [ew, eh] = orientedSize(prepared.frame->width, prepared.frame->height, orientation);
        if (ew <= 0 || eh <= 0) return std::nullopt;
        const double fit = std::min(cw / ew, ch / eh);
        std::optional<av::VideoFrame> enlarged;
        if (in.upscale && fit > 1.01 && !givePixels(prepared.frame)) return std::nullopt;
        if (in.upscale && fit > 1.01)
            enlarged = Upscaler::shared().upscale(*prepared.frame, orientation, static_cast<int>(index), ew * fit, eh * fit);
        if (enlarged) {
            prepared.frame = std::move(enlarged);
            orientation = ImageOrientation::up;
            placement = {1, (cw - prepared.frame->width) / 2, (ch - prepared.frame->height) / 2};
        } else {
            placement = {fit, (cw - ew * fit) / 2, (ch - eh * fit) / 2};
        }
        toStored = uprightToStored(prepared.frame->width, prepared.frame->height, orientation);
        prepared.logCube = SourceColors::logCube(layer.color);
    }

    if (layer.reveal && layer.reveal->kind == TransitionKind::wipe && t < layer.reveal->end) {
        cropX0 = std::max(cropX0, 0.0);
        cropY0 = std::max(cropY0, 0.0);
        cropX1 = std::min(cropX1, smoothstep(edgeProgress(*layer.reveal, t)) * cw);
        cropY1 = std::min(cropY1, ch);
    }

    // Output pixel O → canvas point before the transform P = O × inv + p0, per axis.
    double inv = 1, p0x = in.offsetX, p0y = in.offsetY;
    if (layer.transform) {
        if (auto effective = layer.transform->effective(t - layer.fadeStart)) {
            const double k = effective->scale;
            if (!(k > 0)) return std::nullopt;
            inv = 1 / k;
            p0x = (in.offsetX - cw / 2 - effective->x * cw) / k + cw / 2;
            p0y = (in.offsetY - ch / 2 - effective->y * ch) / k + ch / 2;
        }
    }
    cubes = cubesOf(layer, prepared.logCube);

    LayerPainter::Clip clip{std::max(0.0, (cropX0 - p0x) / inv), std::max(0.0, (cropY0 - p0y) / inv),
                            std::min<double>(width, (cropX1 - p0x) / inv), std::min<double>(height, (cropY1 - p0y) / inv)};
    if (!(clip.x0 < clip.x1 && clip.y0 < clip.y1)) return std::nullopt;

    if (flat) {
        prepared.painter.emplace(color, clip, std::move(cubes), static_cast<float>(opacity));
        return prepared;
    }
    // Output → upright picture: U = (P − placement) ÷ scale; then upright → stored.
    const double s = placement.scale;
    const double uScale = inv / s;
    const double ux0 = (p0x - placement.x) / s, uy0 = (p0y - placement.y) / s;
    PixelMap map;
    map.ux = toStored.ux * uScale;
    map.uy = toStored.uy * uScale;
    map.u0 = toStored.ux * ux0 + toStored.uy * uy0 + toStored.u0;
    map.vx = toStored.vx * uScale;
    map.vy = toStored.vy * uScale;
    map.v0 = toStored.vx * ux0 + toStored.vy * uy0 + toStored.v0;
    prepared.wholeOutput = prepared.frame && prepared.frame->opaque && prepared.frame->width == width &&
                           prepared.frame->height == height && map.ux == 1 && map.uy == 0 && map.u0 == 0 &&
                           map.vx == 0 && map.vy == 1 && map.v0 == 0 && cubes.empty() && opacity >= 1 &&
                           clip.x0 <= 0 && clip.y0 <= 0 && clip.x1 >= width && clip.y1 >= height;
    if (prepared.frame) {
        if (!prepared.frame->pixels && prepared.wholeOutput) {
            prepared.unpainted.emplace(map, clip);
            prepared.opacity = static_cast<float>(opacity);
            return prepared;
        }
        if (!givePixels(prepared.frame)) return std::nullopt;
        picture = viewOf(*prepared.frame);
    }
    prepared.painter.emplace(picture, map, clip, std::move(cubes), static_cast<float>(opacity));
    return prepared;
}

}  // namespace

av::VideoFrame TimelineCompositor::composeFrame(const TimelineInstruction& in, double t, int width, int height,
                                                const PictureFor& pictureFor, const std::function<bool()>& abandoned,
                                                bool live) {
    // Frames in flight (being shown, encoded, compared) keep their buffers; the others come back. Never
    // freed: frames may still be composed on worker threads while the process exits.
    static av::FramePool& outputs = *new av::FramePool(12);
    if (width <= 0 || height <= 0) return outputs.frame(std::max(width, 0), std::max(height, 0), t);

    std::vector<PreparedLayer> layers;
    for (std::size_t i = 0; i < in.layers.size(); ++i)
        if (auto prepared = prepare(in, i, t, width, height, pictureFor)) layers.push_back(std::move(*prepared));

    struct Caption {
        PlacedImage placed;
        PictureView view;
    };
    std::vector<Caption> captions;
    for (const CaptionLayer& caption : in.captions) {
        if (!(caption.start <= t && t < caption.end) || caption.words.empty()) continue;
        auto placed = CaptionRenderer::image(caption.words, caption.lit, caption.style, std::trunc(double(width)),
                                             std::trunc(double(height)));
        if (!placed || placed->image.isNull()) continue;
        if (placed->image.format() != QImage::Format_ARGB32_Premultiplied)
            placed->image = placed->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        captions.push_back({*placed, {}});
        captions.back().view = viewOf(captions.back().placed.image);
    }

    // One untouched layer that fills the output is handed on as it is: its pixels are shared, not
    // copied, which also spares a second full-size picture per frame in flight.
    if (layers.size() == 1 && layers[0].wholeOutput && captions.empty()) {
        av::VideoFrame passed = *layers[0].frame;
        passed.time = t;
        return passed;
    }

    // Layers that were to be handed on are drawn after all: their frames get their pixels now.
    std::erase_if(layers, [](PreparedLayer& layer) {
        if (!layer.unpainted) return false;
        if (!givePixels(layer.frame)) return true;
        layer.painter.emplace(viewOf(*layer.frame), layer.unpainted->first, layer.unpainted->second,
                              std::vector<CubeView>{}, layer.opacity);
        return false;
    });

    av::VideoFrame out = outputs.frame(width, height, t);
    std::uint8_t* pixels = out.pixels->data();
    const int bpl = out.bytesPerLine;
    const int bands = (height + bandRows - 1) / bandRows;
    const std::int64_t area = std::int64_t{width} * height;
    const int tasks =
        live ? static_cast<int>(std::clamp<std::int64_t>((area + livePixelsPerTask - 1) / livePixelsPerTask, 1, bands)) : bands;
    runConcurrently(tasks, [&](int task) {
        for (int band = bands * task / tasks; band < bands * (task + 1) / tasks; ++band) {
            if (abandoned && abandoned()) return;
            const int y0 = band * bandRows, y1 = std::min(height, y0 + bandRows);
            thread_local LayerPainter::Scratch scratch;
            thread_local std::vector<LayerPainter::Span> covered;
            covered.resize(layers.size());
            for (int y = y0; y < y1; ++y) {
                std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * bpl;
                // What the layers above each one cover opaquely on this row is left out of it; so is black
                // where any layer covers it.
                LayerPainter::Span above;
                for (std::size_t i = layers.size(); i-- > 0;) {
                    covered[i] = above;
                    above = widest(above, layers[i].painter->opaqueSpan(y, width));
                }
                fillBlack(row, 0, std::min(width, above.empty() ? width : above.begin));
                if (!above.empty()) fillBlack(row, std::max(0, above.end), width);
                for (std::size_t i = 0; i < layers.size(); ++i) layers[i].painter->paintRow(row, y, width, covered[i], scratch);
            }
            for (const Caption& caption : captions)
                drawOver(caption.view, caption.placed.x, caption.placed.y, pixels, bpl, width, height, y0, y1);
        }
    });
    out.opaque = true;
    return out;
}

Result<av::VideoFrame> TimelineCompositor::compose(const av::CompositionRequest& request) {
    const auto* instruction = dynamic_cast<const TimelineInstruction*>(request.instruction);
    if (!instruction || request.renderWidth <= 0 || request.renderHeight <= 0)
        return makeError(ErrorKind::badInput, "The frame can't be composed: it has no timeline instruction or no size.");
    const double t = request.compositionTime + frameLead;
    const double tau = request.compositionTime;
    auto frame = composeFrame(*instruction, t, request.renderWidth, request.renderHeight,
                        [&](std::size_t, const RenderLayer& layer) -> std::optional<av::VideoFrame> {
                            if (const auto* track = std::get_if<RenderLayer::Track>(&layer.source)) {
                                const av::VideoFrame* frame = request.sourceFrame(track->trackID);
                                return frame ? std::optional<av::VideoFrame>(*frame) : std::nullopt;
                            }
                            if (const auto* reversed = std::get_if<RenderLayer::Reversed>(&layer.source)) {
                                if (!reversed->frames) return std::nullopt;
                                const double second = reversed->length - reversed->clock.sourceTime(tau);
                                if (!showsPicture(second, reversed->pictureStart, true)) return std::nullopt;
                                return reversed->frames->frame(reversed->limit, second, {request.live, request.abandoned});
                            }
                            return std::nullopt;
                        }, request.abandoned, request.live);
    if (request.abandoned && request.abandoned()) return av::cancelledError();
    return frame;
}

void TimelineCompositor::prepareFor(const av::VideoCompositionInstruction& instruction, double time) const {
    const auto* in = dynamic_cast<const TimelineInstruction*>(&instruction);
    if (!in) return;
    const double t = time + frameLead;
    // The cubes prepare() above takes for each layer, and the titles it draws.
    for (const RenderLayer& layer : in->layers) {
        if (!(layer.start <= t && t < layer.end)) continue;
        (void)cubesOf(layer, isFootage(layer) ? SourceColors::logCube(layer.color) : nullptr);
        if (const auto* title = std::get_if<RenderLayer::Title>(&layer.source)) (void)titlePicture(*title);
    }
}

av::VideoFrame TimelineCompositor::composeScrubFrame(const TimelineInstruction& instruction,
                                                     const std::map<std::size_t, av::VideoFrame>& pictures, double t,
                                                     int width, int height) {
    return composeFrame(instruction, t, width, height, [&](std::size_t index, const RenderLayer&) {
        auto found = pictures.find(index);
        return found == pictures.end() ? std::nullopt : std::optional<av::VideoFrame>(found->second);
    });
}

av::VideoFrame TimelineCompositor::renderFrame(const TimelineInstruction& instruction, double t, int width, int height) {
    return composeFrame(instruction, t, width, height, nullptr);
}

}  // namespace lumivane
