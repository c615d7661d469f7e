/*
 * A named, tinted point in time on the timeline, a plain value that equals another when every
 * field does.
 */
#pragma once

#include <string>

#include "model/Enums.h"
#include "model/Uuid.h"

namespace lumivane {

struct Marker {
    using Tint = MarkerTint;

    Uuid id;
    double time = 0;  // timeline seconds
    std::string name;
    Tint tint = Tint::white;

    friend bool operator==(const Marker&, const Marker&) = default;
};

}  // namespace lumivane
