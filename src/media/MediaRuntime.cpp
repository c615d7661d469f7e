#include "media/MediaRuntime.h"

#include <algorithm>
#include <cmath>

#include "platform/av/ReverseFrames.h"

namespace lumivane {

ImageOrientation orientationOf(const av::AffineTransform& t) {
    if (std::abs(t.a) < 0.5) return t.b > 0 ? ImageOrientation::right : ImageOrientation::left;
    if (t.a < 0) return ImageOrientation::down;
    return ImageOrientation::up;
}

std::shared_ptr<ReverseFrames> MediaRuntime::reverseFrames() {
    if (reverseFramesMade_) return reverseFrames_;
    reverseFramesMade_ = true;
    if (!videoTrack) return nullptr;
    auto pixelFormat = sourceColor == SourceColor::standard ? ReverseFrames::PixelFormat::yuv420p8
                                                            : ReverseFrames::PixelFormat::yuv420p10;
    double fps = videoTrack->nominalFrameRate > 1 ? videoTrack->nominalFrameRate : 30;
    reverseFrames_ = std::make_shared<ReverseFrames>(asset, *videoTrack, naturalWidth, naturalHeight, pixelFormat, fps,
                                                     SourceColors::readerSettings(sourceColor));
    ReverseFrames::registerSource(reverseFrames_);
    return reverseFrames_;
}

namespace {

// The displayed size: the natural-size rectangle through the transform, rounded halves away
// from zero. Sizes that are not finite or do not fit count as no picture.
std::pair<std::int64_t, std::int64_t> displayedSize(double w, double h, const av::AffineTransform& t) {
    double xs[4] = {0, w * t.a, h * t.c, w * t.a + h * t.c};
    double ys[4] = {0, w * t.b, h * t.d, w * t.b + h * t.d};
    double width = *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
    double height = *std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4);
    auto toPixels = [](double v) -> std::int64_t {
        double r = std::round(std::abs(v));
        return std::isfinite(r) && r < 1e9 ? static_cast<std::int64_t>(r) : 0;
    };
    return {toPixels(width), toPixels(height)};
}

}  // namespace

std::optional<OpenedMedia> openMedia(const std::string& path, const std::atomic<bool>* cancel) {
    auto info = av::probeMediaFile(path, cancel);
    if (!info.ok() || !info->playable) return std::nullopt;
    auto file = std::make_shared<const av::MediaFileInfo>(std::move(*info));
    auto runtime = std::make_shared<MediaRuntime>(file);
    ProbeInfo probe;
    bool anyVideo = false;
    for (const av::TrackInfo& track : file->tracks) {
        if (track.type == av::TrackType::video) anyVideo = true;
        if (track.type == av::TrackType::video && !runtime->videoTrack) {
            if (!(track.decodable && track.naturalWidth > 0 && track.range.duration > 0)) continue;
            runtime->videoTrack = track;
            runtime->videoRange = track.range;
            runtime->naturalWidth = track.naturalWidth;
            runtime->naturalHeight = track.naturalHeight;
            auto [w, h] = displayedSize(track.naturalWidth, track.naturalHeight, track.preferredTransform);
            probe.width = w;
            probe.height = h;
            runtime->orientation = orientationOf(track.preferredTransform);
            probe.fps = track.nominalFrameRate;
            runtime->sourceColor = SourceColors::detect(track);
        } else if (track.type == av::TrackType::audio && !runtime->audioTrack) {
            if (!(track.decodable && track.range.duration > 0)) continue;
            runtime->audioTrack = track;
            runtime->audioRange = track.range;
            runtime->audioRate = track.sampleRate;
        }
    }
    // A file whose pictures can't be used is not opened as sound only.
    if (!runtime->videoTrack && (!runtime->audioTrack || anyVideo)) return std::nullopt;
    probe.duration = runtime->videoTrack ? runtime->videoRange.end()
                                         : std::max(runtime->videoRange.end(), runtime->audioRange.end());
    if (!std::isfinite(probe.duration) || !(probe.duration > 0)) return std::nullopt;
    return OpenedMedia{std::move(runtime), probe};
}

}  // namespace lumivane
