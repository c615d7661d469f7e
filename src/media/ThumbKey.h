#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

#include "model/Uuid.h"

namespace lumivane {

// The key of every cached frame: an asset and a time in whole milliseconds.
struct ThumbKey {
    Uuid asset;
    std::int64_t ms = 0;  // seconds × 1000, rounded halves away from zero

    // None for a time that isn't finite or whose milliseconds don't fit.
    static std::optional<ThumbKey> at(const Uuid& asset, double seconds) {
        const double ms = std::round(seconds * 1000);
        if (!std::isfinite(ms) || ms < -9.2e18 || ms > 9.2e18) return std::nullopt;
        return ThumbKey{asset, static_cast<std::int64_t>(ms)};
    }

    friend bool operator==(const ThumbKey&, const ThumbKey&) = default;
};

struct ThumbKeyHash {
    std::size_t operator()(const ThumbKey& key) const {
        // The asset's hash, carried on FNV-1a style over the milliseconds.
        std::uint64_t hash = std::hash<Uuid>{}(key.asset);
        hash = (hash ^ static_cast<std::uint64_t>(key.ms)) * 0x100000001b3ull;
        return static_cast<std::size_t>(hash ^ (hash >> 32));
    }
};

}  // namespace lumivane
