#pragma once

#include <cstdint>

#include "model/Hasher.h"

namespace lumivane {

// The hash behind a built timeline's signature. Only equality between signatures made in one run
// matters, so it may also take an object's identity.
class TimelineSignature : public Hasher {
public:
    // An object's identity (its address), e.g. an opened file's runtime.
    void addIdentity(const void* object) {
        const auto address = reinterpret_cast<std::uintptr_t>(object);
        bytes(&address, sizeof address);
    }
};

}  // namespace lumivane
