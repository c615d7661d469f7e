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
    // The second of the file its content ends at: the end of its pictures, else of its sound; 0 for a
    // still image. An end, not a length (that is contentLength()); the project file keeps it as "duration".
    double endSecond = 0;
    // The second of the file its content starts at, when its tracks all begin after the file's 0 (an
    // MP4 cut with its timestamps kept, a recording remuxed from a transport stream, an MP3's encoder
    // delay); none when the content starts at 0 or earlier (a sound coder's priming).
    std::optional<double> contentStart;
    std::int64_t width = 0;                   // as displayed (after rotation); 0 without a picture
    std::int64_t height = 0;
    double fps = 0;                           // 0 for a still image or sound only
    bool hasAudio = false;
    std::optional<Bytes> bookmark;            // finds the file again after a move; opaque to the model

    // The file's seconds that hold its content run from firstSecond() to endSecond; the library shows
    // the content's length.
    double firstSecond() const;
    double contentLength() const { return endSecond - firstSecond(); }

    friend bool operator==(const MediaAsset&, const MediaAsset&) = default;
};

}  // namespace lumivane
