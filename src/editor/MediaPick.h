#pragma once

#include <string>

#include "model/Uuid.h"

namespace lumivane {

// One picked item of the media library: an asset, a folder (by path) or a file still arriving
// from another application.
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
