#pragma once

#include <cstdint>
#include <cstring>

#include "model/Uuid.h"

namespace lumivane {

// The hash behind a built timeline's signature: 64-bit FNV-1a over the values added, in order. Only
// equality between signatures made in one run matters. Floats are hashed by value (−0 as 0).
class TimelineSignature {
public:
    void add(std::int64_t value) { bytes(&value, sizeof value); }
    void add(double value) {
        if (value == 0) value = 0;  // −0 as 0
        bytes(&value, sizeof value);
    }
    void addFlag(bool value) {
        const std::uint8_t byte = value ? 1 : 0;
        bytes(&byte, 1);
    }
    void add(const Uuid& id) { bytes(id.bytes().data(), id.bytes().size()); }
    // An object's identity (its address), e.g. an opened file's runtime.
    void addIdentity(const void* object) {
        const auto address = reinterpret_cast<std::uintptr_t>(object);
        bytes(&address, sizeof address);
    }

    std::uint64_t value() const { return hash_; }

private:
    void bytes(const void* data, std::size_t count) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < count; ++i) {
            hash_ ^= p[i];
            hash_ *= 1099511628211ull;
        }
    }
    std::uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace lumivane
