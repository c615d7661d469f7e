#pragma once

#include <optional>
#include <string>

#include "media/MediaStore.h"
#include "model/Project.h"
#include "support/AddVideo.h"
#include "support/BenchMedia.h"

namespace lumivane::benchsupport {

// A 1920 × 1080, 30 fps H.264 file of the given lavfi source (11 seconds unless told), made once per process.
inline const std::string& hdClip(const std::string& name, const std::string& source, int seconds = 11) {
    return benchMedia(name, {"-f", "lavfi", "-i", source + "=size=1920x1080:rate=30:duration=" + std::to_string(seconds),
                             "-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p"});
}

inline Clip videoClip(const Project& project, const Uuid& asset, std::size_t track, double start, double duration) {
    Clip c;
    c.id = Uuid::random();
    c.trackID = project.videoTracks[track].id;
    c.kind = ClipKind::video;
    c.assetID = asset;
    c.start = start;
    c.duration = duration;
    return c;
}

// Two layers of 1080p30 H.264 for 10 s: V1 plays A, then B after a one-second dissolve, both graded;
// V2 lays C over the whole span at half size. The files' runtimes go into `media`. None when a file
// couldn't be made or opened.
inline std::optional<Project> twoLayerProject(MediaStore& media) {
    Project project;
    auto ia = addVideo(project, media, hdClip("a.mp4", "testsrc2"));
    auto ib = addVideo(project, media, hdClip("b.mp4", "testsrc"));
    auto ic = addVideo(project, media, hdClip("c.mp4", "smptehdbars"));
    if (!ia || !ib || !ic) return std::nullopt;
    ColorGrade grade;
    grade.exposure = 0.3;
    grade.contrast = 0.2;
    grade.saturation = 0.15;
    Clip first = videoClip(project, *ia, 0, 0, 5);
    first.grade = grade;
    Clip second = videoClip(project, *ib, 0, 5, 5.2);
    second.grade = grade;
    second.sourceStart = 1;
    second.transitionIn = Transition{TransitionKind::dissolve, 1.0};
    Clip over = videoClip(project, *ic, 1, 0, 10.2);
    ClipTransform half;
    half.scale = 0.5;
    over.transform = half;
    project.clips.push_back(first);
    project.clips.push_back(second);
    project.clips.push_back(over);
    return project;
}

}  // namespace lumivane::benchsupport
