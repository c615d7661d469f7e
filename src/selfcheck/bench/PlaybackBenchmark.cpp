/*
 * Imports a folder, picks one fast and one slow clip by frame rate, builds two fixed projects from
 * them and times how fast their frames are composed. The picks follow file-name order, so adding a
 * file to the folder can change which clips are measured. The import comes first because both
 * projects carry the full asset list and need both picks, even the variant that shows the fast
 * clip alone.
 */
#include "selfcheck/bench/PlaybackBenchmark.h"

#include <optional>
#include <string>

#include "analysis/MediaAnalysis.h"
#include "media/MediaStore.h"
#include "model/ProjectQueries.h"
#include "render/BuiltTimeline.h"
#include "selfcheck/ImportInTime.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/bench/ComposedFrameRun.h"

namespace lumivane {

namespace {

struct Variant {
    const char* label;
    bool graded;
};
constexpr Variant variants[] = {
    {"single 4K60 clip", false},
    {"4K60 graded + 4K30 picture-in-picture + text", true},
};

// Sets the clip length as well as the range read; at 60 fps that makes 600 frames.
constexpr double benchLength = 10.0;  // seconds read per variant

// Takes a plain function pointer, so the tests passed in can't capture anything. The asset is
// returned as a copy, or none when no rate fits.
std::optional<MediaAsset> firstWhere(const std::vector<MediaAsset>& assets, bool (*pick)(double fps)) {
    for (const MediaAsset& asset : assets)
        if (pick(asset.fps)) return asset;
    return std::nullopt;
}

}  // namespace

// The clips refer to the two picks by id, so both should also be in the asset list.
Project benchmarkProject(bool graded, const std::vector<MediaAsset>& assets, const MediaAsset& fast,
                         const MediaAsset& slow) {
    Project project;
    project.width = 3840;
    project.height = 2160;
    // Size and rate are fixed whatever the files hold, which keeps the amount of composing work
    // comparable between folders.
    project.fps = 60.0;
    project.assets = SharedList<MediaAsset>(assets);
    Clip a = selfTestClip(ClipKind::video, project.videoTracks[0].id, fast.id, 0, benchLength);
    // Leaves before the grade is set, so this variant's clip stays plain.
    if (!graded) {
        project.clips = SharedList<Clip>{a};
        return project;
    }
    ColorGrade grade;
    grade.look = "Teal and orange";
    grade.lookIntensity = 1.0;
    grade.exposure = 0.3;
    grade.midtones = WheelPoint{0.4, -0.2};
    a.grade = grade;
    Clip b = selfTestClip(ClipKind::video, project.videoTracks[1].id, slow.id, 0, benchLength);
    b.transform = ClipTransform{0.45, 0.22, -0.2, std::nullopt};
    b.fadeIn = 1.0;
    // V1 and V2 are taken by the two videos. The track has to be added before the title clip is
    // made, since the clip needs its id.
    const Uuid titleTrack = addTrack(project, TrackKind::video);
    Clip c = selfTestClip(ClipKind::text, titleTrack, std::nullopt, 0, benchLength);
    c.text.string = "Benchmark";
    project.clips = SharedList<Clip>{a, b, c};
    return project;
}

void runPlaybackBenchmark(const std::filesystem::path& folder, const SelfTestLineSink& log,
                          const SelfTestLimits& limits) {
    MediaStore media;
    MediaAnalysis::follow(media);
    std::vector<MediaAsset> assets;
    for (const auto& entry : urlsByFileName(folderEntries(folder)))
        if (auto imported = importInTime(media, entry, limits.importLimit); imported && *imported)
            assets.push_back(**imported);

    // Only the rate is looked at, not the picture size: a 1080p file at 59.94 fps counts as fast.
    // A file at exactly 50 fps is neither fast nor slow.
    const auto fast = firstWhere(assets, [](double fps) { return fps > 50; });
    const auto slow = firstWhere(assets, [](double fps) { return fps < 50; });
    if (!fast || !slow) {
        log("BENCH needs a 4K60 and a 4K30 clip");
        return;
    }
    for (const Variant& variant : variants) {
        const Project project = benchmarkProject(variant.graded, assets, *fast, *slow);
        const auto run = ComposedFrameRun::read(project, media, playbackRenderSize(project), benchLength);
        // A variant that can't be built writes no line, and the other one is still tried.
        if (!run) continue;
        log(std::string("BENCH ") + variant.label + ": " + run->summary() + " (playback needs 60)");
    }
}

}  // namespace lumivane
