#pragma once

#include <optional>
#include <string>

#include "media/MediaRuntime.h"
#include "media/MediaStore.h"
#include "model/Project.h"
#include "model/Uuid.h"

namespace lumivane::benchsupport {

// Opens a video file and adds it to the project as a new asset (its length, size, rate and whether it has
// sound as probed) with its runtime in the store. Nothing when the file doesn't open.
inline std::optional<Uuid> addVideo(Project& project, MediaStore& media, const std::string& path) {
    auto opened = openMedia(path);
    if (!opened) return std::nullopt;
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = path;
    asset.kind = MediaKind::video;
    asset.endSecond = opened->probe.duration;
    asset.width = opened->probe.width;
    asset.height = opened->probe.height;
    asset.fps = opened->probe.fps;
    asset.hasAudio = opened->runtime->audioTrack.has_value();
    project.assets.push_back(asset);
    media.runtimes[asset.id] = opened->runtime;
    return asset.id;
}

}  // namespace lumivane::benchsupport
