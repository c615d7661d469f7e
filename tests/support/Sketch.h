#pragma once

#include <optional>
#include <string>
#include <utility>

#include "model/ClipDefaults.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane::testsupport {

// A library item as an import would record it (at a path that doesn't exist): a still lasts no time and
// has no sound; a sound file has no picture.
inline MediaAsset libraryItem(MediaKind kind, double duration, const std::string& name, bool hasAudio = true) {
    MediaAsset m;
    m.id = Uuid::random();
    m.name = name;
    m.path = "/nowhere/" + name + (kind == MediaKind::image ? ".png" : kind == MediaKind::audio ? ".wav" : ".mp4");
    m.kind = kind;
    m.endSecond = kind == MediaKind::image ? 0 : duration;
    m.width = kind == MediaKind::audio ? 0 : 1920;
    m.height = kind == MediaKind::audio ? 0 : 1080;
    m.fps = 30;
    m.hasAudio = kind != MediaKind::image && hasAudio;
    return m;
}

// Small project builders: tracks of the default project (V1, V2, A1, A2) at a frame rate.
struct Sketch {
    Project project;

    explicit Sketch(double fps = 30) { project.fps = fps; }

    Uuid v(std::size_t n) const { return project.videoTracks[n - 1].id; }
    Uuid a(std::size_t n) const { return project.audioTracks[n - 1].id; }

    Uuid asset(MediaKind kind, double duration, const std::string& name, bool hasAudio = true) {
        project.assets.push_back(libraryItem(kind, duration, name, hasAudio));
        return project.assets.back().id;
    }

    Clip& add(ClipKind kind, const Uuid& track, double start, double duration, std::optional<Uuid> asset = std::nullopt) {
        Clip c = makeClip(kind, track, start, duration);
        c.assetID = asset;
        project.clips.push_back(c);
        return project.clips.edit(project.clips.size() - 1);
    }

    // A video clip on `video` linked to its sound on `audio`, from one asset.
    std::pair<Uuid, Uuid> pair(const Uuid& asset, const Uuid& video, const Uuid& audio, double start, double duration) {
        const Uuid link = Uuid::random();
        Clip& picture = add(ClipKind::video, video, start, duration, asset);
        picture.linkID = link;
        const Uuid pictureID = picture.id;
        Clip& sound = add(ClipKind::audio, audio, start, duration, asset);
        sound.linkID = link;
        return {pictureID, sound.id};
    }

    void lock(const Uuid& track) {
        updateTrack(project, track, [](Track& t) { t.locked = true; });
    }
};

}  // namespace lumivane::testsupport
