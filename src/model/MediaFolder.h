#pragma once

#include <optional>
#include <string>

#include "model/Bytes.h"
#include "model/Uuid.h"

namespace lumivane {

// An imported folder that the library follows.
struct MediaFolder {
    Uuid id;
    std::string path;                         // absolute
    std::optional<std::string> relativePath;  // from the project file's folder, filled in on save
    std::optional<Bytes> bookmark;

    friend bool operator==(const MediaFolder&, const MediaFolder&) = default;
};

}  // namespace lumivane
