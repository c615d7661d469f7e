#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "media/MediaStore.h"
#include "model/ProjectQueries.h"
#include "render/BuiltTimeline.h"
#include "support/Clips.h"

namespace lumivane::testsupport {

// A file of one track of sound, `seconds` long, as opening it finds it.
inline std::pair<std::shared_ptr<av::MediaFileInfo>, av::TrackInfo> soundFile(const std::string& path, double seconds) {
    av::TrackInfo track;
    track.streamIndex = 0;
    track.type = av::TrackType::audio;
    track.range = {0, seconds};
    auto file = std::make_shared<av::MediaFileInfo>();
    file->path = path;
    file->tracks = {track};
    return {file, track};
}

// An asset listed in the project and "opened" in the store with a runtime of its own, without a real
// file: the timeline build only lays media out, it never reads it. It has one track of `type`: a
// 160 × 120 picture at 30 fps, or sound at 48 kHz.
inline Uuid addFakeMedia(Project& project, MediaStore& media, double seconds, av::TrackType type) {
    const bool picture = type == av::TrackType::video;
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = "/nowhere/" + asset.id.string() + (picture ? ".mp4" : ".m4a");
    asset.kind = picture ? MediaKind::video : MediaKind::audio;
    asset.endSecond = seconds;
    av::TrackInfo track;
    track.streamIndex = 0;
    track.type = type;
    track.range = {0, seconds};
    if (picture) {
        asset.width = 160;
        asset.height = 120;
        asset.fps = 30;
        track.naturalWidth = 160;
        track.naturalHeight = 120;
    }
    project.assets.push_back(asset);
    auto file = std::make_shared<av::MediaFileInfo>();
    file->path = asset.path;
    file->tracks.push_back(track);
    auto runtime = std::make_shared<MediaRuntime>(file);
    if (picture) {
        runtime->videoTrack = track;
        runtime->videoRange = track.range;
        runtime->naturalWidth = track.naturalWidth;
        runtime->naturalHeight = track.naturalHeight;
    } else {
        runtime->audioTrack = track;
        runtime->audioRange = track.range;
        runtime->audioRate = 48000;
    }
    media.runtimes[asset.id] = runtime;
    return asset.id;
}

inline Uuid addFakeVideo(Project& project, MediaStore& media, double seconds) {
    return addFakeMedia(project, media, seconds, av::TrackType::video);
}

inline Uuid addFakeSound(Project& project, MediaStore& media, double seconds) {
    return addFakeMedia(project, media, seconds, av::TrackType::audio);
}

// A media file opened in the store and listed in the project, as the store lists an import: a video
// when it has a picture, else a sound; the nil id when it can't be opened.
inline Uuid addOpened(Project& project, MediaStore& media, const std::string& path) {
    auto opened = openMedia(path);
    if (!opened) return {};
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = path;
    asset.kind = opened->runtime->videoTrack ? MediaKind::video : MediaKind::audio;
    asset.endSecond = opened->probe.duration;
    asset.contentStart = opened->runtime->contentStart();
    asset.width = opened->probe.width;
    asset.height = opened->probe.height;
    asset.hasAudio = opened->runtime->audioTrack.has_value();
    project.assets.push_back(asset);
    media.runtimes[asset.id] = opened->runtime;
    return asset.id;
}

// A clip of `kind` on the project's track number `track`: a sound lane for sound, else a picture lane.
inline Clip clipOn(const Project& project, ClipKind kind, double start, double duration, std::size_t track = 0) {
    const auto& lanes = kind == ClipKind::audio ? project.audioTracks : project.videoTracks;
    return clipOn(lanes[track].id, kind, start, duration);
}

inline Clip videoClip(const Project& project, const Uuid& asset, double start, double duration, double sourceStart,
                      std::size_t track = 0) {
    Clip c = clipOn(project, ClipKind::video, start, duration, track);
    c.assetID = asset;
    c.sourceStart = sourceStart;
    return c;
}

// The media file at `path` opened and laid on V1 from 0 for `duration` seconds of its start, played
// backwards; the asset's id (nil when the file can't be opened).
inline Uuid addReversedClip(Project& project, MediaStore& media, const std::string& path, double duration) {
    const Uuid asset = addOpened(project, media, path);
    if (asset.isNil()) return asset;
    Clip reversed = videoClip(project, asset, 0, duration, 0);
    reversed.reversed = true;
    project.clips.push_back(reversed);
    return asset;
}

inline Clip solidClip(const Project& project, double start, double duration, RGBA color, std::size_t track = 0) {
    Clip c = clipOn(project, ClipKind::solid, start, duration, track);
    c.color = color;
    return c;
}

// Whether two pictures have the same size and pixels (rows compared without their padding).
inline bool samePixels(const av::VideoFrame& a, const av::VideoFrame& b) {
    if (a.width != b.width || a.height != b.height || !a.pixels || !b.pixels) return false;
    const auto row = static_cast<std::size_t>(a.width) * 4;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.pixels->data() + static_cast<std::size_t>(y) * a.bytesPerLine,
                        b.pixels->data() + static_cast<std::size_t>(y) * b.bytesPerLine, row) != 0)
            return false;
    return true;
}

inline BuiltTimeline::Parameters pictureParameters(double width, double height) {
    BuiltTimeline::Parameters p;
    p.video = true;
    p.renderWidth = width;
    p.renderHeight = height;
    return p;
}

}  // namespace lumivane::testsupport
