#pragma once

#include "model/Enums.h"

namespace lumivane {

// The transition from the clip before on the same track into the clip that carries it.
struct Transition {
    TransitionKind kind = TransitionKind::dissolve;
    double duration = 0;  // seconds

    friend bool operator==(const Transition&, const Transition&) = default;
};

// The span over which a clip is revealed or concealed by a transition; worked out, never stored.
struct TransitionEdge {
    double start = 0;  // timeline seconds
    double end = 0;
    TransitionKind kind = TransitionKind::dissolve;

    friend bool operator==(const TransitionEdge&, const TransitionEdge&) = default;
};

}  // namespace lumivane
