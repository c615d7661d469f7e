// EditorModel: still pictures of a project's frames.
#include <QImage>

#include <algorithm>
#include <cmath>

#include "editor/EditorModel.h"
#include "media/MediaStore.h"
#include "render/BuiltTimeline.h"

namespace lumivane {

// The last timeline built for a still: used again while the project, its media and its transcripts are
// what they were.
struct EditorModel::StillFrames {
    Project project;
    int transcriptVersion = 0;
    std::vector<std::weak_ptr<MediaRuntime>> runtimes;  // of the project's assets, in their order
    std::shared_ptr<av::CompositionFrameSource> source;
    double duration = 0;
    // The last picture drawn from it and its time: asked again, it is handed back as it is.
    std::optional<std::pair<double, QImage>> last;
};

namespace {

std::vector<std::weak_ptr<MediaRuntime>> runtimesOf(const Project& project, const MediaStore& media) {
    std::vector<std::weak_ptr<MediaRuntime>> out;
    out.reserve(project.assets.size());
    for (const MediaAsset& asset : project.assets) {
        const auto it = media.runtimes.find(asset.id);
        out.push_back(it == media.runtimes.end() ? std::weak_ptr<MediaRuntime>() : it->second);
    }
    return out;
}

bool sameRuntimes(const std::vector<std::weak_ptr<MediaRuntime>>& kept, const std::vector<std::weak_ptr<MediaRuntime>>& now) {
    if (kept.size() != now.size()) return false;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // Owner equality: a runtime that has gone never equals one that is there.
        if (kept[i].owner_before(now[i]) || now[i].owner_before(kept[i])) return false;
        if (kept[i].expired() != now[i].expired()) return false;
    }
    return true;
}

// The long side at most 640 pixels, never enlarged, both sides even and at least 2.
std::pair<double, double> stillSize(int width, int height) {
    const double s = std::min(640.0 / std::max({width, height, 1}), 1.0);
    const auto side = [s](int v) { return std::max(2.0, 2 * std::round(v * s / 2)); };
    return {side(width), side(height)};
}

}  // namespace

MainTask<std::optional<QImage>> EditorModel::frameImage(std::optional<double> time) {
    // A copy: edits made while the frame renders don't reach it.
    Project copy = project_;
    const double t = time ? *time : playhead;
    co_return co_await renderFrameImage(std::move(copy), t);
}

MainTask<std::optional<QImage>> EditorModel::renderFrameImage(Project project, double time) {
    auto runtimes = runtimesOf(project, *media_);
    if (!stillFrames_ || stillFrames_->transcriptVersion != transcriptVersion ||
        !sameRuntimes(stillFrames_->runtimes, runtimes) || !(stillFrames_->project == project)) {
        // The track readers of the last timeline go on to the new one where its files are unchanged: no
        // file is opened, probed and sought again for an edit of the project.
        const std::shared_ptr<StillFrames> previous = std::move(stillFrames_);
        stillFrames_.reset();
        const auto [width, height] = stillSize(project.width, project.height);
        BuiltTimeline::Parameters parameters;
        parameters.video = true;
        parameters.audio = false;
        parameters.renderWidth = width;
        parameters.renderHeight = height;
        if (project.captions && captionBlockMaker) parameters.captionBlocks = captionBlockMaker(project, *media_);
        const auto built = BuiltTimeline::build(project, *media_, parameters);
        if (!built || !built->composition) co_return std::nullopt;
        auto frames = std::make_shared<StillFrames>();
        frames->source = built->makeFrameSource(true);
        if (!frames->source) co_return std::nullopt;
        if (previous) frames->source->takeReadersFrom(*previous->source);
        frames->duration = built->duration;
        frames->project = std::move(project);
        frames->transcriptVersion = transcriptVersion;
        frames->runtimes = std::move(runtimes);
        stillFrames_ = std::move(frames);
    }
    double t = std::isnan(time) ? 0 : std::max(time, 0.0);
    const double fps = stillFrames_->project.fps;
    const double last = stillFrames_->duration - (fps > 0 ? 1 / fps : 0);
    t = last >= 0 ? std::min(last, t) : 0;
    t = std::round(t * 60000) / 60000;

    if (stillFrames_->last && stillFrames_->last->first == t) co_return stillFrames_->last->second;
    std::shared_ptr<StillFrames> frames = stillFrames_;
    std::shared_ptr<av::CompositionFrameSource> source = frames->source;
    auto draw = [source, t]() -> std::optional<QImage> {
        const auto frame = source->frame(t);
        if (!frame) return std::nullopt;
        const av::VideoFrame& f = frame.value();
        if (!f.pixels || f.width <= 0 || f.height <= 0 ||
            f.pixels->size() < std::size_t(f.bytesPerLine) * std::size_t(f.height))
            return std::nullopt;
        // The image owns its pixels: the frame's buffer goes with the source.
        return QImage(f.pixels->data(), f.width, f.height, f.bytesPerLine, QImage::Format_ARGB32_Premultiplied).copy();
    };
    std::optional<QImage> image = co_await onWorker(draw);
    if (image) frames->last.emplace(t, *image);
    co_return image;
}

}  // namespace lumivane
