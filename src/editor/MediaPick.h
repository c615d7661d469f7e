#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "model/Uuid.h"

namespace lumivane {

// One picked item of the media library: an asset, a folder (by path) or a file still arriving
// from another application. The identity of every item in the library's lists and the unit of its
// selection; an asset pick and an incoming pick of the same id are different picks.
struct MediaPick {
    enum class Kind { asset, folder, incoming };

    Kind kind = Kind::asset;
    Uuid id;           // asset and incoming
    std::string path;  // folder

    static MediaPick asset(const Uuid& id) { return {Kind::asset, id, {}}; }
    static MediaPick folder(std::string path) { return {Kind::folder, {}, std::move(path)}; }
    static MediaPick incoming(const Uuid& id) { return {Kind::incoming, id, {}}; }

    friend bool operator==(const MediaPick&, const MediaPick&) = default;
};

// A request that the library scroll to an item; each request has a new token.
struct MediaReveal {
    MediaPick target;
    Uuid token;

    friend bool operator==(const MediaReveal&, const MediaReveal&) = default;
};

}  // namespace lumivane

template <>
struct std::hash<lumivane::MediaPick> {
    std::size_t operator()(const lumivane::MediaPick& pick) const noexcept {
        const std::size_t value = pick.kind == lumivane::MediaPick::Kind::folder ? std::hash<std::string>()(pick.path)
                                                                                  : std::hash<lumivane::Uuid>()(pick.id);
        return value * 31 + static_cast<std::size_t>(pick.kind);
    }
};
