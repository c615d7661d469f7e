#pragma once

#include <string>
#include <vector>

#include "model/Project.h"

namespace lumivane::benchsupport {

// A project of n clips over 200 assets (files under footageFolder) on two video and two audio
// tracks, half of them linked pairs, some graded, transformed or titled, as an edited film has.
inline Project sampleProject(int n, const std::string& footageFolder = "/home/editor/Footage") {
    Project p;
    for (int i = 0; i < 200; ++i) {
        MediaAsset a;
        a.id = Uuid::random();
        a.path = footageFolder + "/clip_" + std::to_string(i) + ".mov";
        a.name = "clip_" + std::to_string(i);
        a.duration = 30 + i;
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
        c.trackID = video ? p.videoTracks[i % 4 / 2].id : p.audioTracks[i % 4 / 2].id;
        c.kind = video ? ClipKind::video : ClipKind::audio;
        c.assetID = p.assets[static_cast<std::size_t>(i % 200)].id;
        c.start = (i / 4) * 2.5;
        c.duration = 2.5;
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
