#pragma once

#include <optional>

#include "model/Project.h"

namespace lumivane::testsupport {

// A clip of `kind` on the track `trackID`, from `start` for `duration` seconds, showing `asset` if any.
inline Clip clipOn(const Uuid& trackID, ClipKind kind, double start, double duration,
                   std::optional<Uuid> asset = std::nullopt) {
    Clip c;
    c.id = Uuid::random();
    c.trackID = trackID;
    c.kind = kind;
    c.assetID = asset;
    c.start = start;
    c.duration = duration;
    return c;
}

// The same clip put into the project; the project's own copy, for the test to adjust.
inline Clip& addClip(Project& project, const Uuid& trackID, ClipKind kind, double start, double duration,
                     std::optional<Uuid> asset = std::nullopt) {
    project.clips.push_back(clipOn(trackID, kind, start, duration, asset));
    return project.clips.edit(project.clips.size() - 1);
}

}  // namespace lumivane::testsupport
