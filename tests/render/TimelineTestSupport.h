#pragma once

#include <memory>

#include "media/MediaStore.h"
#include "model/ProjectQueries.h"
#include "render/BuiltTimeline.h"

namespace lumivane::testsupport {

// A video asset that is listed in the project and "opened" in the store with a runtime of its own,
// without a real file: the timeline build only lays media out, it never reads it.
inline Uuid addFakeVideo(Project& project, MediaStore& media, double seconds) {
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = "/nowhere/" + asset.id.string() + ".mp4";
    asset.kind = MediaKind::video;
    asset.duration = seconds;
    asset.width = 160;
    asset.height = 120;
    asset.fps = 30;
    project.assets.push_back(asset);
    auto file = std::make_shared<av::MediaFileInfo>();
    file->path = asset.path;
    av::TrackInfo track;
    track.streamIndex = 0;
    track.type = av::TrackType::video;
    track.range = {0, seconds};
    track.naturalWidth = 160;
    track.naturalHeight = 120;
    file->tracks.push_back(track);
    auto runtime = std::make_shared<MediaRuntime>(file);
    runtime->videoTrack = track;
    runtime->videoRange = track.range;
    runtime->naturalWidth = 160;
    runtime->naturalHeight = 120;
    media.runtimes[asset.id] = runtime;
    return asset.id;
}

// A media file opened in the store and listed in the project; the nil id when it can't be opened.
inline Uuid addOpened(Project& project, MediaStore& media, const std::string& path) {
    auto opened = openMedia(path);
    if (!opened) return {};
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = path;
    asset.kind = MediaKind::video;
    asset.duration = opened->probe.duration;
    asset.width = opened->probe.width;
    asset.height = opened->probe.height;
    project.assets.push_back(asset);
    media.runtimes[asset.id] = opened->runtime;
    return asset.id;
}

inline Clip clipOn(const Project& project, ClipKind kind, double start, double duration, std::size_t track = 0) {
    Clip c;
    c.id = Uuid::random();
    c.trackID = project.videoTracks[track].id;
    c.kind = kind;
    c.start = start;
    c.duration = duration;
    return c;
}

inline Clip videoClip(const Project& project, const Uuid& asset, double start, double duration, double sourceStart,
                      std::size_t track = 0) {
    Clip c = clipOn(project, ClipKind::video, start, duration, track);
    c.assetID = asset;
    c.sourceStart = sourceStart;
    return c;
}

inline Clip solidClip(const Project& project, double start, double duration, RGBA color, std::size_t track = 0) {
    Clip c = clipOn(project, ClipKind::solid, start, duration, track);
    c.color = color;
    return c;
}

inline BuiltTimeline::Parameters pictureParameters(double width, double height) {
    BuiltTimeline::Parameters p;
    p.video = true;
    p.renderWidth = width;
    p.renderHeight = height;
    return p;
}

}  // namespace lumivane::testsupport
