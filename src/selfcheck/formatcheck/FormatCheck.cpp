#include "selfcheck/formatcheck/FormatCheck.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "analysis/MediaAnalysis.h"
#include "media/FrameGrabberFactory.h"
#include "media/MediaStore.h"
#include "platform/av/LargePictureTurn.h"
#include "platform/dispatch/MainThread.h"
#include "platform/files/ProjectFile.h"
#include "render/PictureFrames.h"
#include "selfcheck/ExportInTime.h"
#include "selfcheck/ImportInTime.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/formatcheck/FormatLines.h"
#include "selfcheck/formatcheck/FormatTimelines.h"
#include "selfcheck/formatcheck/FrameSamples.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double timelineLookAt = 0.5;     // seconds into the one-clip timeline
constexpr double firstPreviewAt = 0.2;
constexpr double exportLookAt = 0.5;       // seconds into the written file

// What one file's check works with.
struct FileCheck {
    std::string name;      // the file name, extension included
    bool testPattern = false;
    const SelfTestLineSink& log;
    const SelfTestLimits& limits;

    void frame(std::string_view label, const std::optional<FrameSamples>& samples) const {
        log(FormatLines::frameLine(name, label, samples, testPattern));
    }
};

// A viewer frame of the store at `seconds`, or none when none came within the limit.
std::optional<QImage> viewerImage(MediaStore& media, const Uuid& id, double seconds, std::chrono::milliseconds limit) {
    return awaitCompletion<QImage>(
        [&](std::function<void(QImage)> done) { media.viewerFrame(id, seconds, false, std::move(done)); }, limit);
}

// The picture of a written file at `seconds`, exactly, at its own size; none when none came in time, and
// none when its pictures end before then (the grabber would give the last one for any later time).
std::optional<QImage> fileImage(const MediaRuntime& runtime, double seconds, std::chrono::milliseconds limit) {
    if (!runtime.videoTrack || seconds < runtime.videoTrack->range.start || seconds >= runtime.videoTrack->range.end())
        return std::nullopt;
    // Reading back what was written belongs to the export: background work on very large pictures keeps
    // giving way to it.
    const av::LargePictureTurn::Export foreground;
    const auto grabber = makeFrameGrabber(runtime, std::nullopt, 0, 0);
    if (!grabber) return std::nullopt;
    const auto image = awaitCompletion<std::optional<QImage>>(
        [&](std::function<void(std::optional<QImage>)> done) {
            grabber->requestImage(seconds, [done](std::optional<QImage> image, double, std::optional<Error>) {
                runOnMain([done, image = std::move(image)] { done(image); });
            });
        },
        limit);
    grabber->cancelAll();
    return image ? *image : std::nullopt;
}

std::string sizeText(const std::optional<QImage>& image) {
    return image ? std::to_string(image->width()) + "x" + std::to_string(image->height()) : "";
}

void checkFrames(const FileCheck& check, MediaStore& media, const MediaAsset& asset, const Project& timeline,
                 bool hasRuntime) {
    check.frame("playback", FrameSamples::ofTimeline(timeline, media, timelineLookAt));
    Project reversed = timeline;
    reversed.clips.edit(0).reversed = true;
    check.frame("reversed", FrameSamples::ofTimeline(reversed, media, timelineLookAt));
    if (!hasRuntime) return;
    for (const double at : {firstPreviewAt, asset.firstSecond() + std::min(0.6 * asset.contentLength(), 1.0)}) {
        const auto image = viewerImage(media, asset.id, at, check.limits.frameLimit);
        check.frame("preview at " + ReportText::fixed(at, 1) + "s " + sizeText(image),
                    image ? FrameSamples::ofImage(*image) : std::nullopt);
    }
    // Nothing asks the viewer for frames again: its grabber (with its scaler's contexts) goes before the
    // export needs the memory.
    if (const auto found = media.runtimes.find(asset.id); found != media.runtimes.end() && found->second)
        found->second->viewerGenerator.reset();
}

void checkExport(const FileCheck& check, MediaStore& media, const Project& timeline, const fs::path& out,
                 const SelfTestServices& services) {
    if (!services.makeExporter) return;
    const fs::path destination = out / (fs::path(check.name).stem().string() + ".mp4");
    const auto exporter = services.makeExporter();
    const auto state =
        exportInTime(*exporter, timeline, media, ExportSettings{}, destination, check.limits.exportLimit,
                     check.limits.exportClock);
    if (!state || state->kind != SelfTestExporter::State::Kind::done) {
        check.log("FORMAT " + check.name + ": EXPORT FAILED " + (state ? state->description() : "timeout"));
        return;
    }
    const auto written = openMedia(destination.string());
    const double seconds = written ? written->probe.duration : 0;
    const auto image = written ? fileImage(*written->runtime, exportLookAt, check.limits.frameLimit) : std::nullopt;
    check.frame("export (" + ReportText::fixed(seconds, 2) + "s)",
                image ? FrameSamples::ofImage(*image) : std::nullopt);
}

void checkFile(const fs::path& file, const fs::path& out, const SelfTestLineSink& log,
               const SelfTestServices& services, const SelfTestLimits& limits) {
    const FileCheck check{file.filename().string(), FormatLines::isTestPattern(file.filename().string()), log, limits};
    MediaStore media;
    media.logsRefusals = false;  // a file that doesn't import has its own FORMAT line
    MediaAnalysis::follow(media);
    const auto started = Clock::now();
    const auto imported = importInTime(media, file, limits.importLimit);
    if (!imported || !*imported) {
        log("FORMAT " + check.name + ": IMPORT FAILED");
        return;
    }
    const MediaAsset& asset = **imported;
    const auto found = media.runtimes.find(asset.id);
    const MediaRuntime* runtime = found != media.runtimes.end() ? found->second.get() : nullptr;
    log(FormatLines::importLine(check.name, std::chrono::duration<double>(Clock::now() - started).count(), asset,
                                runtime));
    if (asset.kind != MediaKind::video) return;
    const Project timeline = FormatTimelines::oneClip(asset);
    checkFrames(check, media, asset, timeline, runtime != nullptr);
    checkExport(check, media, timeline, out, services);
}

void checkMixedTimeline(const std::vector<fs::path>& files, const fs::path& out, const SelfTestLineSink& log,
                        const SelfTestLimits& limits) {
    MediaStore media;
    media.backgroundWork = false;  // only its composed frames are looked at
    media.logsRefusals = false;
    std::vector<MediaAsset> assets;
    for (const auto& file : files)
        if (auto imported = importInTime(media, file, limits.importLimit); imported && *imported)
            assets.push_back(**imported);
    const Project mixed = FormatTimelines::mixed(assets);
    // Composed as an export would be, so background work on very large pictures gives way meanwhile.
    const av::LargePictureTurn::Export foreground;
    // One build of the mixed timeline serves every clip's sample.
    const auto frames = mixed.clips.empty() ? nullptr
                                            : pictureFrames(mixed, media, static_cast<double>(mixed.width),
                                                            static_cast<double>(mixed.height));
    for (const Clip& clip : mixed.clips) {
        const MediaAsset* asset = mixed.assets.find([&](const MediaAsset& a) { return clip.assetID == a.id; });
        const std::string name = asset ? asset->name : "?";
        const auto samples =
            frames ? FrameSamples::ofFrames(*frames, FormatTimelines::mixedSampleTime(clip)) : std::nullopt;
        log(FormatLines::mixedLine(name, samples, FormatLines::isTestPattern(name)));
    }
    (void)writeProjectFile(out / "formats.lumi", mixed, SavedDocument::Style::compact);
}

}  // namespace

void checkFormats(const std::vector<fs::path>& files, const fs::path& out, const SelfTestLineSink& log,
                  const SelfTestServices& services, const SelfTestLimits& limits) {
    std::error_code ignored;
    fs::create_directories(out, ignored);
    log(FormatLines::rec2020MatrixLine());
    log(FormatLines::wideGamutMatrixLine());
    for (const auto& file : files) checkFile(file, out, log, services, limits);
    checkMixedTimeline(files, out, log, limits);
}

}  // namespace lumivane
