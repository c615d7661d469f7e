#pragma once

#include <optional>

#include "model/Project.h"
#include "model/Transition.h"
#include "model/TransitionNeighbours.h"

namespace lumivane {

// Where transitions run and how clips fade. A dip to black sits centred on the cut; a dissolve or a
// wipe needs media of both clips at once, so it runs before the cut where the incoming clip has media
// before its start, else after the cut where the outgoing clip has media after its end.

struct TransitionSpan {
    double start = 0;  // timeline seconds
    double end = 0;
    bool beforeCut = false;  // ends at the cut, made of media from before the incoming clip's start

    friend bool operator==(const TransitionSpan&, const TransitionSpan&) = default;
};

// How a clip's layer is drawn around its transitions.
struct TransitionEdges {
    double headExtension = 0;  // seconds the layer starts before the clip
    double tailExtension = 0;  // seconds the layer runs past the clip's end
    std::optional<TransitionEdge> reveal;
    std::optional<TransitionEdge> conceal;

    friend bool operator==(const TransitionEdges&, const TransitionEdges&) = default;
};

// The span of the incoming clip's transition from the outgoing one; none without a transition, for
// audio clips, or when it would be shorter than one frame.
std::optional<TransitionSpan> transitionSpan(const Project& project, const Clip& outgoing, const Clip& incoming);

// The clip's reveal from the clip before and conceal into the clip after, with its layer's extensions.
TransitionEdges transitionEdges(const Project& project, const Clip& clip);
// The same with the neighbours found from an index of the project (see TransitionNeighbours).
TransitionEdges transitionEdges(const Project& project, const Clip& clip, const TransitionNeighbours& neighbours);
// The same with the neighbours already found (before as clipBefore, after as clipAfter give them).
TransitionEdges transitionEdges(const Project& project, const Clip& clip, const Clip* before, const Clip* after);

// The first other non-audio clip on the clip's track that starts within half a frame of its end.
const Clip* clipAfter(const Project& project, const Clip& clip);

// A fade's level at progress x (0...1) along the curve (none = linear): x, x³, 1 − (1 − x)³ or
// x² (3 − 2x). Pictures and sound fade by the same shapes.
double fadeShape(std::optional<FadeCurve> curve, double x);

// Timeline seconds of media after the clip's end (at least 0); infinite for clips that are not
// retimable or whose media length is unknown.
double tailMargin(const Project& project, const Clip& clip);

}  // namespace lumivane
