#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane::benchsupport {

// A project of n clips over 200 assets (files under footageFolder) on `tracks` tracks, half of them video
// and half audio (at least one of each), half of the clips linked pairs, some graded, transformed or
// titled, as an edited film has. Clips are clipLength seconds and follow each other on every track, so the
// project runs n ÷ tracks × clipLength seconds.
inline Project sampleProject(int n, const std::string& footageFolder = "/home/editor/Footage", int tracks = 4,
                             double clipLength = 2.5) {
    Project p;
    const int perKind = std::max(tracks / 2, 1);
    while (static_cast<int>(p.videoTracks.size()) < perKind) addTrack(p, TrackKind::video);
    while (static_cast<int>(p.audioTracks.size()) < perKind) addTrack(p, TrackKind::audio);
    while (static_cast<int>(p.videoTracks.size()) > perKind) p.videoTracks.erase(p.videoTracks.size() - 1);
    while (static_cast<int>(p.audioTracks.size()) > perKind) p.audioTracks.erase(p.audioTracks.size() - 1);
    for (int i = 0; i < 200; ++i) {
        MediaAsset a;
        a.id = Uuid::random();
        a.path = footageFolder + "/clip_" + std::to_string(i) + ".mov";
        a.name = "clip_" + std::to_string(i);
        a.endSecond = std::max(30.0 + i, clipLength + 10);
        a.width = 1920;
        a.height = 1080;
        a.fps = 25;
        a.hasAudio = true;
        p.assets.push_back(std::move(a));
    }
    std::vector<Clip> clips;
    for (int i = 0; i < n; ++i) {
        Clip c;
        c.id = Uuid::random();
        const bool video = i % 2 == 0;
        const auto pair = static_cast<std::size_t>(i / 2);  // a video clip and the audio clip after it
        const std::size_t track = pair % static_cast<std::size_t>(perKind);
        c.trackID = video ? p.videoTracks[track].id : p.audioTracks[track].id;
        c.kind = video ? ClipKind::video : ClipKind::audio;
        c.assetID = p.assets[static_cast<std::size_t>(i % 200)].id;
        c.start = static_cast<double>(pair / static_cast<std::size_t>(perKind)) * clipLength;
        c.duration = clipLength;
        c.sourceStart = 1.25 + i % 7;
        c.fadeIn = i % 5 == 0 ? 0.5 : 0;
        c.gainDB = -(i % 12);
        if (i % 2 == 1) c.linkID = clips.back().linkID = Uuid::random();
        if (i % 10 == 0) c.grade = ColorGrade{"Warm", 0.8, 0.2, 5, 10, 0, 0, {}, {0.1, 0.1}, {}};
        if (i % 15 == 0) c.transform = ClipTransform{1.5, 0.1, 0, ZoomMove{ZoomMove::Mode::inOut, 0, 1, 1.5, 2.5, true}};
        if (i % 50 == 0) c.text.string = "Chapter " + std::to_string(i / 50);
        clips.push_back(std::move(c));
    }
    p.clips.assign(std::move(clips));
    return p;
}

}  // namespace lumivane::benchsupport
