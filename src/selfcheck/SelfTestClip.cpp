/*
 * Builds clips from makeClip's defaults and then overwrites the asset, source start and speed, so
 * every other field stays as makeClip set it.
 */
#include "selfcheck/SelfTestClip.h"

#include "model/ClipDefaults.h"

namespace lumivane {

Clip selfTestClip(ClipKind kind, const Uuid& trackID, std::optional<Uuid> assetID, double start, double duration,
                  double sourceStart, double speed) {
    Clip clip = makeClip(kind, trackID, start, duration);
    clip.assetID = assetID;
    clip.sourceStart = sourceStart;
    clip.speed = speed;
    return clip;
}

void appendAssetClip(Project& project, const MediaAsset& asset, double duration) {
    if (project.videoTracks.empty()) return;
    // The duration is used as given and isn't checked against the asset's own length.
    project.clips.push_back(selfTestClip(ClipKind::video, project.videoTracks[0].id, asset.id, 0, duration));
}

}  // namespace lumivane
