/*
 * Puts each imported file into a small project of the file's own size and rate, and times how fast
 * its frames are composed. Every variant gets a fresh project, while the store and the imported
 * asset are shared between them. A file or variant that fails costs one line and the loop goes on
 * with the next.
 */
#include "selfcheck/bench/FileBenchmark.h"

#include <algorithm>
#include <string>

#include "analysis/MediaAnalysis.h"
#include "media/MediaStore.h"
#include "render/BuiltTimeline.h"
#include "selfcheck/ImportInTime.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SourceColorName.h"
#include "selfcheck/bench/ComposedFrameRun.h"

namespace lumivane {

namespace {

// Pairs the words printed in the result line with the switch that fileProject takes.
struct Variant {
    const char* label;
    bool withCopy;
};
constexpr Variant variants[] = {
    {"alone", false},
    {"with a picture-in-picture copy", true},
};

// Caps both the clips and the range read, so the two end together: a 3 s file is read for 3 s, a
// 60 s file for 8 s.
constexpr double longestRead = 8.0;   // seconds of each file read per variant
constexpr double latestCopyStart = 1.0;

Project fileProject(const MediaAsset& asset, double fps, bool withCopy) {
    Project project;
    project.width = asset.width;
    project.height = asset.height;
    project.fps = fps;
    project.assets = SharedList<MediaAsset>{asset};
    const double length = std::min(asset.contentLength(), longestRead);
    project.clips = SharedList<Clip>{selfTestClip(ClipKind::video, project.videoTracks[0].id, asset.id, 0, length)};
    if (withCopy) {
        // The copy starts a quarter of the way into the file, at most 1 s in: 0.5 s for a 2 s
        // file, 1 s for a file of 4 s or more. The two layers therefore show different moments of
        // the file.
        Clip copy = selfTestClip(ClipKind::video, project.videoTracks[1].id, asset.id, 0, length,
                                 asset.firstSecond() + std::min(asset.contentLength() / 4, latestCopyStart));
        copy.transform = ClipTransform{0.45, 0.22, -0.2, std::nullopt};
        project.clips.push_back(copy);
    }
    return project;
}

}  // namespace

void runFileBenchmark(const std::vector<std::filesystem::path>& files, const SelfTestLineSink& log,
                      const SelfTestLimits& limits) {
    using ReportText::fixed;
    MediaStore media;
    MediaAnalysis::follow(media);
    for (const auto& file : files) {
        const auto imported = importInTime(media, file, limits.importLimit);
        // A timeout leaves the outer optional empty, a failed import the inner one; both give the
        // same line here.
        if (!imported || !*imported) {
            log("BENCH can't open " + file.filename().string());
            continue;
        }
        const MediaAsset& asset = **imported;
        // A rate of 1 or less, or one that isn't a number, becomes 30. The same value sets the
        // project's rate and the "needs" figure, so the line compares like with like.
        const double fps = asset.fps > 1 ? asset.fps : 30.0;
        const auto runtime = media.runtimes.find(asset.id);
        // An asset without a runtime entry is reported as standard.
        const SourceColor color =
            runtime != media.runtimes.end() ? runtime->second->sourceColor : SourceColor::standard;
        const std::string heading = "BENCH " + asset.name + " (" + std::string(sourceColorName(color)) + ", " +
                                    std::to_string(asset.width) + "x" + std::to_string(asset.height) + " " +
                                    fixed(fps, 0) + "fps) ";
        for (const Variant& variant : variants) {
            const Project project = fileProject(asset, fps, variant.withCopy);
            const auto run = ComposedFrameRun::read(project, media, playbackRenderSize(project),
                                                    std::min(asset.contentLength(), longestRead));
            if (!run) {
                log("BENCH " + asset.name + ": no composition");
                continue;
            }
            log(heading + variant.label + ": " + run->summary() + " (needs " + fixed(fps, 0) + ")");
        }
    }
}

}  // namespace lumivane
