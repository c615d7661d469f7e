#pragma once

#include <optional>

#include "inspector/DragOrigin.h"

namespace lumivane {

// The inspector panel's own state for its gestures, shared by its sections; empty while no gesture runs.
struct InspectorDrags {
    DragOrigin speedOrigin;                // a Speed row gesture
    DragOrigin rampOrigin;                 // a drag on the speed ramp editor
    std::optional<double> rampPlayhead;    // where the playhead stood before a ramp drag moved the viewer
    std::optional<double> zoomPlayhead;    // the same for a zoom move drag
};

}  // namespace lumivane
