/*
 * Works out where a transition runs, turns it into the drawing edges of the clips on both sides,
 * and gives fade levels. The transitionEdges overloads differ only in how the neighbours are
 * found, then share edgesBetween, which asks transitionSpan once for each side that has a
 * neighbour. Spans are measured from the incoming clip's start, which may lie up to half a frame
 * from the outgoing clip's end.
 */
#include "model/Transitions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/Easing.h"
#include "model/ProjectQueries.h"
#include "model/SourceBounds.h"
#include "model/TimeGrid.h"

namespace lumivane {

std::optional<TransitionSpan> transitionSpan(const Project& project, const Clip& outgoing, const Clip& incoming) {
    const Clip& a = outgoing;
    const Clip& b = incoming;
    if (!b.transitionIn || a.kind == ClipKind::audio || b.kind == ClipKind::audio) return std::nullopt;
    const double cut = b.start;
    const double d = b.transitionIn->duration;
    const double frame = oneFrame(project.fps);
    if (b.transitionIn->kind == TransitionKind::dipToBlack) {
        // Half of the dip lies on each side of the cut, so twice each clip's length is the limit:
        // clips of 1 s and 4 s with d = 3 give min(2, 8, 3) = 2, one second either way.
        double length = std::min({2 * b.duration, 2 * a.duration, d});
        if (length < frame) return std::nullopt;
        return TransitionSpan{cut - length / 2, cut + length / 2, false};
    }
    double length = std::min({b.duration, a.duration, d});
    double head = headMargin(project, b);
    double tail = tailMargin(project, a);
    if (head >= length) return TransitionSpan{cut - length, cut, true};
    if (tail >= length) return TransitionSpan{cut, cut + length, false};
    // Neither side has media for the full length, so the larger margin sets a shorter one, and a
    // tie goes before the cut. With length 2, head 0.5 and tail 0.8, the span is the 0.8 s after
    // the cut.
    double m = std::max(head, tail);
    if (m < frame) return std::nullopt;
    if (head >= tail) return TransitionSpan{cut - m, cut, true};
    return TransitionSpan{cut, cut + m, false};
}

namespace {

TransitionEdges edgesBetween(const Project& project, const Clip& clip, const Clip* before, const Clip* after) {
    TransitionEdges edges;
    if (before) {
        if (auto s = transitionSpan(project, *before, clip)) {
            TransitionKind kind = clip.transitionIn->kind;
            if (kind == TransitionKind::dipToBlack) {
                // The half before the cut belongs to the outgoing clip's conceal, so the reveal
                // starts at the clip itself.
                edges.reveal = TransitionEdge{clip.start, s->end, kind};
            } else {
                edges.reveal = TransitionEdge{s->start, s->end, kind};
                if (s->beforeCut) edges.headExtension = clip.start - s->start;
            }
        }
    }
    if (after) {
        if (auto s = transitionSpan(project, clip, *after)) {
            const double end = clip.start + clip.duration;
            if (after->transitionIn->kind == TransitionKind::dipToBlack)
                edges.conceal = TransitionEdge{s->start, end, TransitionKind::dipToBlack};
            else if (!s->beforeCut)
                edges.tailExtension = s->end - end;
        }
    }
    return edges;
}

}  // namespace

TransitionEdges transitionEdges(const Project& project, const Clip& clip) {
    if (clip.kind == ClipKind::audio) return {};
    return edgesBetween(project, clip, clipBefore(project, clip), clipAfter(project, clip));
}

TransitionEdges transitionEdges(const Project& project, const Clip& clip, const TransitionNeighbours& neighbours) {
    if (clip.kind == ClipKind::audio) return {};
    return edgesBetween(project, clip, neighbours.before(clip), neighbours.after(clip));
}

TransitionEdges transitionEdges(const Project& project, const Clip& clip, const Clip* before, const Clip* after) {
    if (clip.kind == ClipKind::audio) return {};
    return edgesBetween(project, clip, before, after);
}

const Clip* clipAfter(const Project& project, const Clip& clip) {
    const double half = halfFrame(project.fps);
    const double end = clip.start + clip.duration;
    return project.clips.find([&](const Clip& c) {
        return c.id != clip.id && c.trackID == clip.trackID && c.kind != ClipKind::audio && std::abs(c.start - end) <= half;
    });
}

double tailMargin(const Project& project, const Clip& clip) {
    constexpr double unlimited = std::numeric_limits<double>::infinity();
    if (!clip.isRetimable()) return unlimited;
    const std::optional<SourceBounds> bounds = sourceBounds(project, clip);
    if (!bounds) return unlimited;
    const double sourceEnd = clip.sourceStart + clip.sourceSpan();
    // Source seconds become timeline seconds: 4 s of media left at speed 2 last 2 s. A ramp
    // changes the speed along the way, so it does its own conversion.
    double margin = clip.hasRamp() ? clip.ramp->timelineSpan(sourceEnd, bounds->end, clip.speed)
                                   : (bounds->end - sourceEnd) / clip.speed;
    // A clip whose source range already runs past the media's end would give a negative margin.
    return margin < 0 ? 0 : margin;
}

double fadeShape(std::optional<FadeCurve> curve, double x) {
    switch (curve.value_or(FadeCurve::linear)) {
        case FadeCurve::linear: return x;
        case FadeCurve::easeIn: return x * x * x;
        case FadeCurve::easeOut: return 1 - (1 - x) * (1 - x) * (1 - x);
        case FadeCurve::smooth: return smoothstep(x);
    }
    // Reached only by a value outside the listed curves, which then fades linearly.
    return x;
}

double Clip::fadeLevel(double t) const {
    double level = 1;
    // The clamp holds the fade's end levels for times outside it, and a zero length is skipped,
    // which avoids dividing by zero.
    if (fadeIn > 0) level = std::min(fadeShape(fadeInCurve, std::clamp((t - start) / fadeIn, 0.0, 1.0)), 1.0);
    // Overlapping fades take the lower level instead of multiplying. In a 4 s clip with linear
    // fades of 3 s in and 2 s out, 2.5 s gives min(0.83, 0.75) = 0.75.
    if (fadeOut > 0) level = std::min(level, fadeShape(fadeOutCurve, std::clamp((start + duration - t) / fadeOut, 0.0, 1.0)));
    return std::clamp(level, 0.0, 1.0);
}

}  // namespace lumivane
