#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/EditorTestSupport.h"
#include "library/LibraryListing.h"
#include "model/Project.h"
#include "platform/TempFolder.h"

namespace lumivane::testsupport {

// An asset of the kind with a picture of width × height (none for 0) at fps frames per second.
inline MediaAsset makeAsset(const std::string& name, const std::string& path, MediaKind kind, double duration,
                            std::int64_t width, std::int64_t height, double fps) {
    MediaAsset a;
    a.id = Uuid::random();
    a.name = name;
    a.path = path;
    a.kind = kind;
    a.endSecond = duration;
    a.width = width;
    a.height = height;
    a.fps = fps;
    a.hasAudio = kind != MediaKind::image;
    return a;
}

// A library on disk: the followed folder "Shoot" (interview in it, street in "B-roll", air in
// "B-roll/Drone"), the followed folder "Gone" that is not on disk (lost.mov in it), loose beach (video),
// voice (sound) and harbour (photo), and two files still arriving. Assets are named after their files.
struct LibraryProject {
    explicit LibraryProject(const std::filesystem::path& base) : base(base) {
        std::filesystem::create_directories(base / "Shoot/B-roll/Drone");
        shoot = (base / "Shoot").string();
        broll = shoot + "/B-roll";
        drone = broll + "/Drone";
        gone = (base / "Gone").string();
        project.folders = SharedList<MediaFolder>{MediaFolder{Uuid::random(), shoot, std::nullopt, std::nullopt},
                                                  MediaFolder{Uuid::random(), gone, std::nullopt, std::nullopt}};
        add("interview", shoot + "/interview.mov", MediaKind::video, 12);
        add("street", broll + "/street.mov", MediaKind::video, 8);
        add("air", drone + "/air.mov", MediaKind::video, 10);
        add("lost", gone + "/lost.mov", MediaKind::video, 4);
        add("beach", (base / "beach.mov").string(), MediaKind::video, 12);
        add("voice", (base / "voice.wav").string(), MediaKind::audio, 5);
        add("harbour", (base / "harbour.jpg").string(), MediaKind::image, 0);
        incoming = {Uuid::random(), Uuid::random()};
    }

    void add(const std::string& name, const std::string& path, MediaKind kind, double duration) {
        const bool picture = kind != MediaKind::audio, still = kind == MediaKind::image;
        const MediaAsset a = makeAsset(name, path, kind, duration, picture ? (still ? 4032 : 1920) : 0,
                                       picture ? (still ? 3024 : 1080) : 0, kind == MediaKind::video ? 25 : 0);
        project.assets.push_back(a);
        ids[name] = a.id;
    }

    // The names of a listing's display order: assets by name, folders by path, incoming as "incoming".
    std::vector<std::string> names(const LibraryListing& listing) const {
        std::vector<std::string> out;
        for (const MediaPick& pick : listing.order) {
            if (pick.kind == MediaPick::Kind::folder) out.push_back(pick.path);
            else if (pick.kind == MediaPick::Kind::incoming) out.push_back("incoming");
            else
                for (const auto& [name, id] : ids)
                    if (id == pick.id) out.push_back(name);
        }
        return out;
    }

    std::filesystem::path base;
    std::string shoot, broll, drone, gone;
    Project project;
    std::map<std::string, Uuid> ids;
    std::vector<Uuid> incoming;
};

}  // namespace lumivane::testsupport
