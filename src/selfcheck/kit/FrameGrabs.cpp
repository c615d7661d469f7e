/*
 * Fetches single movie frames as plain RGBA bytes, draws small test bitmaps and measures how far
 * pictures differ. For a movie, the file is probed on the media work queue, its first video track
 * gets an exact-time grabber, and grabFrameBytes waits for the picture and packs its rows. The
 * bitmap functions need no file: they index a fixed-size buffer whose row 0 is the top, while
 * their inputs may count y from the bottom. Failures come back as values such as empty bytes, 999,
 * false or zeros, so callers must check for those.
 */
#include "selfcheck/kit/FrameGrabs.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "media/MediaStore.h"
#include "model/ProjectQueries.h"
#include "platform/av/MediaFile.h"
#include "render/TimelineCompositor.h"
#include "selfcheck/MainLoopWait.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// Steps per second for grab times; one frame at 30 fps is 20 steps.
constexpr double grabTimescale = 600;
constexpr int rowBytes = testBitmapWidth * 4;
constexpr int sampleX = 2, sampleY = 18;  // counted from the bottom-left

// The file's first video track; none when it has none, can't be read or the probe has not ended within
// the limit.
std::optional<av::TrackInfo> firstVideoTrack(const fs::path& file, std::chrono::milliseconds limit) {
    const auto info = probeMovie(file, limit);
    if (!info) return std::nullopt;
    for (const av::TrackInfo& track : info->tracks)
        if (track.type == av::TrackType::video) return track;
    return std::nullopt;
}

// A grabber that gives the picture at exactly the time asked, at most maxWidth × maxHeight, as stored.
std::shared_ptr<av::FrameGrabber> exactGrabber(const fs::path& file, const av::TrackInfo& track, int maxWidth,
                                               int maxHeight) {
    av::FrameGrabberSettings settings;
    settings.toleranceBefore = settings.toleranceAfter = 0;
    settings.maxWidth = maxWidth;
    settings.maxHeight = maxHeight;
    settings.applyOrientation = false;
    return av::makeDecodingFrameGrabber(file.string(), track, settings);
}

// Copying row by row leaves out any padding at the row ends, so two pictures of equal size give
// buffers that can be compared byte by byte.
FrameBytes tightRows(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const auto width = static_cast<std::size_t>(rgba.width()) * 4;
    FrameBytes bytes(width * static_cast<std::size_t>(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(bytes.data() + width * static_cast<std::size_t>(y), rgba.constScanLine(y), width);
    return bytes;
}

// The functions that read through pixelIndex test this first, because a buffer of another size
// could be indexed past its end.
bool isTestBitmap(const TestBitmap& bitmap) { return bitmap.size() == testBitmapBytes; }

// Offset of the pixel's first byte, with no range check: x = 3 in row 0 gives 12, and each further
// row adds testBitmapWidth × 4.
std::size_t pixelIndex(int x, int y) {
    return (static_cast<std::size_t>(y) * testBitmapWidth + static_cast<std::size_t>(x)) * 4;
}

}  // namespace

FrameBytes grabFrameBytes(const std::shared_ptr<av::FrameGrabber>& grabber, double seconds,
                          std::chrono::milliseconds limit) {
    // Lets callers pass on the result of exactMovieGrabber unchecked: a movie without a usable
    // track ends as empty bytes.
    if (!grabber) return {};
    // Rounds to the nearest step: 1.001 s is 600.6 steps, so 601 / 600 is asked for.
    const double time = std::round(seconds * grabTimescale) / grabTimescale;
    using Picture = std::optional<QImage>;
    const auto picture = awaitCompletion<Picture>(
        [&](std::function<void(Picture)> done) {
            grabber->requestImage(time, [done](Picture image, double, std::optional<Error>) {
                // The wait is completed through runOnMain, whichever thread the grabber answers
                // on. The error is dropped, so a failure shows up as a missing picture.
                runOnMain([done, image = std::move(image)] { done(image); });
            });
        },
        limit);
    // Reached after a timeout too, so a request still open at the limit is not left pending.
    grabber->cancelAll();
    // From left to right: the wait timed out, the grabber gave no picture, the picture is null.
    // Each test makes the next dereference valid.
    if (!picture || !*picture || (*picture)->isNull()) return {};
    return tightRows(**picture);
}

FrameBytes grabSmallFrameBytes(const MediaAsset& asset, double seconds, std::chrono::milliseconds limit) {
    return grabSmallFrameBytes(fs::path(playableURL(asset)), seconds, limit);
}

FrameBytes grabSmallFrameBytes(const fs::path& movie, double seconds, std::chrono::milliseconds limit) {
    // The limit applies to the probe and again to the grab, so one call can take about twice as
    // long as it says.
    return grabFrameBytes(exactMovieGrabber(movie, 160, 90, limit), seconds, limit);
}

std::optional<av::MediaFileInfo> probeMovie(const fs::path& movie, std::chrono::milliseconds limit) {
    using Found = std::optional<av::MediaFileInfo>;
    const auto found = awaitWork<Found>(
        MediaStore::workQueue(),
        [path = movie.string()]() -> Found {
            auto info = av::probeMediaFile(path);
            if (!info.ok()) return std::nullopt;
            return std::move(*info);
        },
        limit);
    // The outer optional is empty on a timeout, the inner one when the file could not be probed;
    // both become none.
    return found ? *found : std::nullopt;
}

std::shared_ptr<av::FrameGrabber> exactMovieGrabber(const fs::path& movie, int maxWidth, int maxHeight,
                                                    std::chrono::milliseconds limit) {
    const auto track = firstVideoTrack(movie, limit);
    if (!track) return nullptr;
    return exactGrabber(movie, *track, maxWidth, maxHeight);
}

PortraitFrame grabPortraitFrame(const fs::path& movie, std::chrono::milliseconds limit) {
    const auto track = firstVideoTrack(movie, limit);
    if (!track) return {};
    PortraitFrame frame;
    frame.width = static_cast<int>(track->naturalWidth);
    frame.height = static_cast<int>(track->naturalHeight);
    // The size is already filled in when the grab fails, so a frame with width and height can
    // still have empty bytes.
    frame.bytes = grabFrameBytes(exactGrabber(movie, *track, 90, 160), 1.0, limit);
    return frame;
}

double meanByteDifference(const FrameBytes& a, const FrameBytes& b) {
    // Bytes differ by at most 255, so 999 cannot be a real mean. The empty test also prevents a
    // division by zero.
    if (a.empty() || a.size() != b.size()) return 999;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
    return sum / static_cast<double>(a.size());
}

double sampledByteDifference(const FrameBytes& a, const FrameBytes& b) {
    const std::size_t divisor = a.size() / 7;
    if (a.empty() || a.size() != b.size() || divisor == 0) return 999;
    double sum = 0;
    // A step of 7 over 4-byte pixels visits every channel in turn: offsets 0, 7, 14 and 21 fall on
    // channels 0, 3, 2 and 1.
    for (std::size_t i = 0; i < a.size(); i += 7) sum += std::abs(int{a[i]} - int{b[i]});
    return sum / static_cast<double>(divisor);
}

QImage solidColourImage(const RGBA& colour, const QRect& rectangle) {
    // Only what lies right of and above the origin can be rendered from (0, 0).
    const int left = std::max(rectangle.x(), 0), bottom = std::max(rectangle.y(), 0);
    // The lower bound keeps the width from going negative when the rectangle lies wholly left of
    // the origin: x = -10 with width 4 gives 0.
    const int right = std::max(rectangle.x() + rectangle.width(), left);
    const int top = std::max(rectangle.y() + rectangle.height(), bottom);
    QImage image(right, top, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage has undefined contents, so the part outside the rectangle must be cleared.
    image.fill(Qt::transparent);
    QColor fill;
    fill.setRgbF(static_cast<float>(colour.r), static_cast<float>(colour.g), static_cast<float>(colour.b),
                 static_cast<float>(colour.a));
    // The image's own rows run downward from its top edge, which lies at y = top.
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // A rectangle at (2, 3) of 4 × 5 makes a 6 × 8 image: rows 0 to 4 are filled from column 2,
    // and the 3 rows below stay transparent.
    painter.fillRect(QRect(left, 0, right - left, top - bottom), fill);
    return image;
}

TestBitmap renderTestBitmap(const QImage& image, int width, int height) {
    TestBitmap bitmap(testBitmapBytes, 0);
    // Clamping keeps every row copy inside the fixed-size bitmap, whatever size is asked for.
    const int w = std::clamp(width, 0, testBitmapWidth), h = std::clamp(height, 0, testBitmapHeight);
    const QImage source = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int copied = std::min(w, source.width());
    if (copied <= 0) return bitmap;
    for (int row = 0; row < h; ++row) {
        const int up = h - 1 - row;                     // the row's y in image space
        // The image's bottom row goes to the area's bottom row. With h = 10 and an image 4 high,
        // row 9 takes image row 3 and row 6 takes row 0; row 5 gives -1 and stays zero.
        const int imageRow = source.height() - 1 - up;  // and in the image's own rows
        if (imageRow < 0 || imageRow >= source.height()) continue;
        std::memcpy(bitmap.data() + static_cast<std::size_t>(row) * rowBytes, source.constScanLine(imageRow),
                    static_cast<std::size_t>(copied) * 4);
    }
    return bitmap;
}

bool sameColourAt(QPoint point, const TestBitmap& a, const TestBitmap& b) {
    if (!isTestBitmap(a) || !isTestBitmap(b)) return false;
    if (point.x() < 0 || point.y() < 0 || point.x() >= testBitmapWidth || point.y() >= testBitmapHeight) return false;
    const std::size_t at = pixelIndex(point.x(), point.y());
    // Only red, green and blue are compared, not alpha: 100 and 113 count as the same, 100 and 114
    // do not.
    for (std::size_t channel = 0; channel < 3; ++channel)
        if (std::abs(int{a[at + channel]} - int{b[at + channel]}) > 13) return false;
    return true;
}

int edgePixelCount(const TestBitmap& bitmap) {
    if (!isTestBitmap(bitmap)) return 0;
    int count = 0;
    // Looks at 160 pixels of row 360, so the bitmap must be at least 720 wide and 361 high. Only
    // red values from 71 to 184 count; nearly dark or nearly full ones do not.
    for (int x = 560; x <= 719; ++x) {
        const int red = bitmap[pixelIndex(x, 360)];
        if (red >= 71 && red <= 184) ++count;
    }
    return count;
}

std::array<std::uint8_t, 4> samplePixelRGBA(const TimelineInstruction& instruction, double seconds, int width,
                                            int height) {
    if (width <= sampleX || height <= sampleY) return {0, 0, 0, 0};
    const av::VideoFrame frame = TimelineCompositor::renderFrame(instruction, seconds, width, height);
    // The size is checked again on the frame itself, since the offset below is worked out from its
    // dimensions and not from those asked for.
    if (!frame.pixels || frame.width <= sampleX || frame.height <= sampleY) return {0, 0, 0, 0};
    const std::size_t at =
        static_cast<std::size_t>(frame.height - 1 - sampleY) * static_cast<std::size_t>(frame.bytesPerLine) +
        sampleX * 4;
    if (at + 4 > frame.pixels->size()) return {0, 0, 0, 0};
    const std::uint8_t* bgra = frame.pixels->data() + at;
    // The frame stores blue first, so bytes 10, 20, 30, 255 are returned as 30, 20, 10, 255. Four
    // zeros may be a transparent pixel or a failed render.
    return {bgra[2], bgra[1], bgra[0], bgra[3]};
}

}  // namespace lumivane
