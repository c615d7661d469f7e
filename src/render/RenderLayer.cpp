#include "render/RenderLayer.h"

namespace lumivane {

double edgeProgress(const TransitionEdge& edge, double t) {
    const double span = edge.end - edge.start;
    return clamped(0, 1, (t - edge.start) / (span < 1e-6 ? 1e-6 : span));
}

RenderLayer RenderLayer::make(const Clip& clip, Source source, std::shared_ptr<const GradeCube> cube,
                              SourceColor color, const TransitionEdges& edges, std::optional<ScrubSource> scrub) {
    RenderLayer layer;
    layer.start = clip.start - edges.headExtension;
    layer.end = clip.start + clip.duration + edges.tailExtension;
    layer.fadeStart = clip.start;
    layer.fadeEnd = clip.start + clip.duration;
    layer.reveal = edges.reveal;
    layer.conceal = edges.conceal;
    layer.fadeIn = clip.fadeIn;
    layer.fadeOut = clip.fadeOut;
    layer.inCurve = clip.fadeInCurve.value_or(FadeCurve::linear);
    layer.outCurve = clip.fadeOutCurve.value_or(FadeCurve::linear);
    layer.source = std::move(source);
    layer.cube = std::move(cube);
    layer.color = color;
    layer.scrub = std::move(scrub);
    if (clip.transform) {
        const ClipTransform& t = *clip.transform;
        if (!(t.scale == 1 && t.x == 0 && t.y == 0 && !t.zoom)) layer.transform = t;
    }
    return layer;
}

double RenderLayer::opacity(double t) const {
    const double c = std::min(std::max(t, fadeStart), fadeEnd);
    double value = fadeIn <= 0 ? 1 : std::min(1.0, fadeShape(inCurve, clamped(0, 1, (c - fadeStart) / fadeIn)));
    if (fadeOut > 0) value = std::min(fadeShape(outCurve, clamped(0, 1, (fadeEnd - c) / fadeOut)), value);
    if (reveal && reveal->kind != TransitionKind::wipe) value *= edgeProgress(*reveal, t);
    if (conceal) value *= 1 - edgeProgress(*conceal, t);
    return clamped(0, 1, value);
}

}  // namespace lumivane
