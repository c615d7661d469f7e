// EditorModel: still pictures of a project's frames.
#include <QImage>

#include "editor/EditorModel.h"
#include "render/PictureFrames.h"

namespace lumivane {

MainTask<std::optional<QImage>> EditorModel::frameImage(std::optional<double> time) {
    // A copy: edits made while the frame renders don't reach it.
    Project copy = project_;
    const double t = time ? *time : playhead;
    co_return co_await renderFrameImage(std::move(copy), t);
}

MainTask<std::optional<QImage>> EditorModel::renderFrameImage(Project project, double time) {
    std::shared_ptr<av::CompositionFrameSource> source =
        pictureFrames(project, *media_, static_cast<double>(project.width), static_cast<double>(project.height));
    if (!source) co_return std::nullopt;
    auto draw = [source, time]() -> std::optional<QImage> {
        const auto frame = source->frame(time);
        if (!frame) return std::nullopt;
        const av::VideoFrame& f = frame.value();
        if (!f.pixels || f.width <= 0 || f.height <= 0 ||
            f.pixels->size() < std::size_t(f.bytesPerLine) * std::size_t(f.height))
            return std::nullopt;
        // The image owns its pixels: the frame's buffer goes with the source.
        return QImage(f.pixels->data(), f.width, f.height, f.bytesPerLine, QImage::Format_ARGB32_Premultiplied).copy();
    };
    co_return co_await onWorker(draw);
}

}  // namespace lumivane
