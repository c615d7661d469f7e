#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/Bytes.h"
#include "model/Enums.h"
#include "model/Uuid.h"

namespace lumivane {

// A media file in the library.
struct MediaAsset {
    Uuid id;
    std::string path;                         // absolute
    std::optional<std::string> relativePath;  // from the project file's folder, filled in on save
    std::optional<std::string> playablePath;  // converted copy played instead of path
    std::string name;                         // file name without extension
    MediaKind kind = MediaKind::video;
    double duration = 0;                      // 0 for a still image
    std::int64_t width = 0;                   // as displayed (after rotation); 0 without a picture
    std::int64_t height = 0;
    double fps = 0;                           // 0 for a still image or sound only
    bool hasAudio = false;
    std::optional<Bytes> bookmark;            // finds the file again after a move; opaque to the model

    friend bool operator==(const MediaAsset&, const MediaAsset&) = default;
};

}  // namespace lumivane
