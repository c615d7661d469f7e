/*
 * Opens a file into a runtime and its measurements, or a refusal, and works out where pictures and
 * sound sit on the file's clock. Opening checks for a regular file, probes it, then copies the
 * first usable track of each type into the runtime. The clock methods read only those fields, so
 * their answers mean something once opening has filled them: contentStart and pictureStart build
 * on pictureClockStart, and that on clockStart. Whether a picture really decodes is a separate
 * check, run after opening by callers that need it.
 */
#include "media/MediaRuntime.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/av/ReverseFrames.h"
#include "platform/av/StreamDecoder.h"
#include "platform/files/RegularFile.h"

namespace lumivane {

// A quarter turn has a near 0, so the sign of b picks the side: a = 0, b = 1 gives right and a =
// 0, b = -1 gives left. A half turn has a = -1 and gives down.
ImageOrientation orientationOf(const av::AffineTransform& t) {
    if (std::abs(t.a) < 0.5) return t.b > 0 ? ImageOrientation::right : ImageOrientation::left;
    if (t.a < 0) return ImageOrientation::down;
    return ImageOrientation::up;
}

std::shared_ptr<ReverseFrames> MediaRuntime::reverseFrames() {
    if (reverseFramesMade_) return reverseFrames_;
    // Set before the track is looked at, so that "none" is remembered too and later calls return
    // the null pointer at once.
    reverseFramesMade_ = true;
    if (!videoTrack) return nullptr;
    auto pixelFormat = sourceColor == SourceColor::standard ? ReverseFrames::PixelFormat::yuv420p8
                                                            : ReverseFrames::PixelFormat::yuv420p10;
    // A stated rate of 1 or less counts as no rate, and 30 stands in for it.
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
    // The four corners through the transform, without its shift, which doesn't change the size.
    // For 1920 by 1080 with a = 0, b = 1, c = -1, d = 0, x runs from -1080 to 0 and y from 0 to
    // 1920, so the picture shows at 1080 by 1920.
    double xs[4] = {0, w * t.a, h * t.c, w * t.a + h * t.c};
    double ys[4] = {0, w * t.b, h * t.d, w * t.b + h * t.d};
    double width = *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
    double height = *std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4);
    auto toPixels = [](double v) -> std::int64_t {
        double r = std::round(std::abs(v));
        // The bound keeps the cast in range, and 100 * shorter in isUsablePicture far from
        // overflow. The 0 then fails that function's test for a side of at least 1.
        return std::isfinite(r) && r < 1e9 ? static_cast<std::int64_t>(r) : 0;
    };
    return {toPixels(width), toPixels(height)};
}

// Within the editor's picture limits: a side of at most maximumPictureSide pixels and an aspect within
// 1:100...100:1.
bool isUsablePicture(std::int64_t width, std::int64_t height) {
    const std::int64_t longer = std::max(width, height), shorter = std::min(width, height);
    // Multiplying keeps the aspect test exact: 4000 by 40 has an allowed aspect, 4001 by 40 does
    // not.
    return shorter >= 1 && longer <= av::maximumPictureSide && longer <= 100 * shorter;
}

}  // namespace

double MediaRuntime::clockStart() const {
    if (videoTrack && audioTrack) return std::min(videoRange.start, audioRange.start);
    if (videoTrack) return videoRange.start;
    if (audioTrack) return audioRange.start;
    return 0;
}

std::optional<double> MediaRuntime::contentStart() const {
    // Below a tenth of a millisecond a start is rounding, not a late track.
    const double clock = clockStart();
    // Written as a negation so that a clock that is not a number also gives none.
    if (!(clock > 1e-4) || !std::isfinite(clock)) return std::nullopt;
    return pictureClockStart();
}

double MediaRuntime::pictureClockStart() const {
    const double clock = clockStart();
    if (!videoTrack) return clock;
    const double rate = videoTrack->nominalFrameRate > 1 ? videoTrack->nominalFrameRate : 30;
    const double oneFrame = std::clamp(1 / rate, 1.0 / 60, 1.0 / 24);
    // At 25 frames a second a frame lasts 0.04 s. With sound from 0, pictures from 0.021 give
    // 0.021, and pictures from 0.5 give 0. A stated rate of 1000 is held to 1/60 s, so a lead of
    // 0.01 s still counts as short.
    return videoRange.start - clock < oneFrame ? videoRange.start : clock;
}

double MediaRuntime::pictureStart() const {
    // After a short lead pictureClockStart is the pictures' own start, so this comparison fails
    // and the first picture stands in for earlier times.
    if (videoTrack && videoRange.start > pictureClockStart()) return videoRange.start;
    return -std::numeric_limits<double>::infinity();
}

double MediaRuntime::soundLevelsStart(bool reversed) const {
    if (!audioTrack) return 0;
    // With pictures ending at 10 and sound at 9.5 this gives 0.5. Sound that outlasts the pictures
    // gives a negative value.
    if (reversed) return (videoTrack ? videoRange.end() : audioRange.end()) - audioRange.end();
    return audioRange.start;
}

std::variant<OpenedMedia, MediaRefusal> openMediaOrRefusal(const std::string& path, const std::atomic<bool>* cancel) {
    using Reason = MediaRefusal::Reason;
    // Comes before the probe, so a path that is not a regular file is refused without being
    // probed.
    if (auto file = RegularFile::open(path); !file) return MediaRefusal::ofFileError(file.error());
    auto info = av::probeMediaFile(path, cancel);
    if (!info.ok()) {
        const ErrorKind kind = info.error().kind;
        const bool unreadable = kind == ErrorKind::notFound || kind == ErrorKind::io;
        return MediaRefusal{unreadable ? Reason::unreadable : Reason::notMedia, info.error().message};
    }
    auto file = std::make_shared<const av::MediaFileInfo>(std::move(*info));
    auto runtime = std::make_shared<MediaRuntime>(file);
    ProbeInfo probe;
    bool anyVideo = false;
    // The first refusal of a track that would otherwise have been taken: the reason the file fails.
    std::optional<MediaRefusal> refusal;
    auto refuse = [&](Reason reason, const std::string& sentence) {
        if (!refusal) refusal = MediaRefusal{reason, sentence};
    };
    for (const av::TrackInfo& track : file->tracks) {
        // Noted even for a track that is passed over below, because a file with unusable pictures
        // must not open as sound only.
        if (track.type == av::TrackType::video) anyVideo = true;
        if (track.type == av::TrackType::video && !runtime->videoTrack) {
            // A refusal noted here counts only if the whole file fails; a later usable track still
            // opens it.
            if (!track.refusal.empty()) refuse(Reason::tooLarge, track.refusal);
            if (!(track.decodable && track.naturalWidth > 0 && track.range.duration > 0)) continue;
            auto [w, h] = displayedSize(track.naturalWidth, track.naturalHeight, track.preferredTransform);
            if (!isUsablePicture(w, h)) {
                refuse(Reason::tooLarge, "Its pictures show at " + std::to_string(w) + " \u00D7 " + std::to_string(h) +
                                             " pixels; the editor shows pictures up to " +
                                             std::to_string(av::maximumPictureSide) +
                                             " pixels a side, at most 100 times wider than high or higher than wide.");
                continue;
            }
            runtime->videoTrack = track;
            runtime->videoRange = track.range;
            runtime->naturalWidth = track.naturalWidth;
            runtime->naturalHeight = track.naturalHeight;
            probe.width = w;
            probe.height = h;
            runtime->orientation = orientationOf(track.preferredTransform);
            probe.fps = track.nominalFrameRate;
            runtime->sourceColor = SourceColors::detect(track);
        } else if (track.type == av::TrackType::audio && !runtime->audioTrack) {
            if (!track.refusal.empty()) refuse(Reason::notMedia, track.refusal);
            if (!(track.decodable && track.range.duration > 0)) continue;
            runtime->audioTrack = track;
            runtime->audioRange = track.range;
            runtime->audioRate = track.sampleRate;
        }
    }
    const std::string name = "\u201C" + std::filesystem::path(path).filename().string() + "\u201D";
    // A file whose pictures can't be used is not opened as sound only.
    if (!runtime->videoTrack && (!runtime->audioTrack || anyVideo)) {
        // What was wrong with a particular track is told before the general reasons below.
        if (refusal) return *refusal;
        if (!file->playable)
            return MediaRefusal{Reason::notMedia, name + " is not in a container and codec the editor reads directly."};
        return MediaRefusal{Reason::notMedia, anyVideo ? name + " has pictures the editor can't use."
                                                       : name + " has no sound or pictures the editor can use."};
    }
    // The end on the file's clock, not the length of the track: pictures from 0.5 to 10.5 give
    // 10.5. With video, sound that runs on past the pictures doesn't count.
    probe.duration = runtime->videoTrack ? runtime->videoRange.end()
                                         : std::max(runtime->videoRange.end(), runtime->audioRange.end());
    if (!std::isfinite(probe.duration) || !(probe.duration > 0))
        return MediaRefusal{Reason::notMedia, name + " has no length."};
    return OpenedMedia{std::move(runtime), probe};
}

std::optional<OpenedMedia> openMedia(const std::string& path, const std::atomic<bool>* cancel) {
    auto opened = openMediaOrRefusal(path, cancel);
    if (auto* media = std::get_if<OpenedMedia>(&opened)) return std::move(*media);
    return std::nullopt;
}

SourceBounds contentOf(const OpenedMedia& opened) {
    MediaAsset asset;
    asset.endSecond = opened.probe.duration;
    // The same two measurements that the store records in an asset, so both describe the same
    // stretch of the file.
    asset.contentStart = opened.runtime->contentStart();
    return sourceBounds(asset, false);
}

std::optional<MediaRefusal> firstPictureRefusal(const MediaRuntime& runtime) {
    if (!runtime.videoTrack) return std::nullopt;
    const std::string name = "\u201C" + std::filesystem::path(runtime.path()).filename().string() + "\u201D";
    auto decoder = av::StreamDecoder::open(runtime.path(), runtime.videoTrack->streamIndex, av::TrackType::video, nullptr, 1);
    if (!decoder) return MediaRefusal{MediaRefusal::Reason::noPicture, decoder.error().message};
    av::FramePtr frame = av::makeFrame();
    double time = 0;
    auto decoded = (*decoder)->nextFrame(*frame, time);
    // There are three outcomes: an error, success without a picture, and success with one. Only
    // the last passes; the second brings no message, so one is made below.
    if (decoded && *decoded) return std::nullopt;
    return MediaRefusal{MediaRefusal::Reason::noPicture,
                        decoded ? name + " holds no picture that decodes." : decoded.error().message};
}

}  // namespace lumivane
