#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/Uuid.h"

namespace lumivane {

// 64-bit FNV-1a over the values added, in order, starting from the same value as std::hash<Uuid>.
// A double is hashed by value (−0 as 0), a flag as one byte, a text as its length and then its bytes.
// Hashes are compared within one run only, never stored.
class Hasher {
public:
    void bytes(const void* data, std::size_t count) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < count; ++i) {
            state_ ^= p[i];
            state_ *= 1099511628211ull;
        }
    }
    void add(std::int64_t value) { bytes(&value, sizeof value); }
    void add(double value) {
        if (value == 0) value = 0;  // −0 as 0
        bytes(&value, sizeof value);
    }
    void add(const Uuid& id) { bytes(id.bytes().data(), id.bytes().size()); }
    void addFlag(bool value) {
        const std::uint8_t byte = value ? 1 : 0;
        bytes(&byte, 1);
    }
    void addText(std::string_view text) {
        const std::uint64_t size = text.size();
        bytes(&size, sizeof size);
        bytes(text.data(), text.size());
    }

    std::uint64_t value() const { return state_; }

private:
    std::uint64_t state_ = 1469598103934665603ull;
};

}  // namespace lumivane
