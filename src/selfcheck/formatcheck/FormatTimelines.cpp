/*
 * Builds the projects that the format check renders, from assets already imported. Clips refer to
 * their asset by id and lie on the project's first video track. The sample time is worked out from
 * the finished clip, so it follows whatever start and length the mixed timeline gave it.
 */
#include "selfcheck/formatcheck/FormatTimelines.h"

#include <algorithm>

#include "model/FrameSettings.h"
#include "selfcheck/SelfTestClip.h"

namespace lumivane::FormatTimelines {

namespace {

constexpr double longestOwnClip = 1.5;
constexpr double longestMixedClip = 2.0;
constexpr double mixedLookInto = 1.0;

}  // namespace

Project oneClip(const MediaAsset& video) {
    Project project;
    project.width = video.width;
    project.height = video.height;
    project.fps = standardFrameRate(video.fps);
    project.assets = SharedList<MediaAsset>{video};
    project.clips = SharedList<Clip>{selfTestClip(ClipKind::video, project.videoTracks[0].id, video.id, 0,
                                                  std::min(video.contentLength(), longestOwnClip))};
    return project;
}

Project mixed(const std::vector<MediaAsset>& assets) {
    Project project;
    project.width = 1920;
    project.height = 1080;
    project.assets = SharedList<MediaAsset>(assets);
    double start = 0;
    for (const MediaAsset& asset : assets) {
        if (asset.kind != MediaKind::video) continue;
        const double length = std::min(asset.contentLength(), longestMixedClip);
        // Assets of 5, 1.2 and 3 s get clips at 0, 2 and 3.2 s: the start moves on by the
        // shortened length, which leaves no gap.
        project.clips.push_back(selfTestClip(ClipKind::video, project.videoTracks[0].id, asset.id, start, length));
        start += length;
    }
    return project;
}

// A 1.2 s clip that starts at 2 s is sampled at 2.6 s.
double mixedSampleTime(const Clip& clip) { return clip.start + std::min(mixedLookInto, clip.duration / 2); }

}  // namespace lumivane::FormatTimelines
