#pragma once

#include "model/Uuid.h"

namespace lumivane {

// What a reversed clip was reversed from.
struct ReverseSource {
    Uuid assetID;
    double sourceStart = 0;

    friend bool operator==(const ReverseSource&, const ReverseSource&) = default;
};

}  // namespace lumivane
