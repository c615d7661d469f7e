#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "model/MediaAsset.h"
#include "model/Rgba.h"
#include "platform/av/FrameGrabber.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class TimelineInstruction;

// Judging pictures by their bytes: grabs of a file's frame, renders of test images and a composed
// frame, and comparisons of their bytes. Nothing here prints or throws; a failed grab (or one not done
// within its limit) is an empty list, which every comparison answers with 999, "cannot compare".

// A grabbed frame: tight RGBA8 rows (4 bytes a pixel, no padding), top row first, so that two grabs of
// the same picture compare byte for byte. Empty when the grab failed.
using FrameBytes = std::vector<std::uint8_t>;

// The picture at `seconds` (taken to 1/600 s) from the caller's grabber, waited for with the event loop
// running; its completion comes back through the main thread. Main thread.
FrameBytes grabFrameBytes(const std::shared_ptr<av::FrameGrabber>& grabber, double seconds,
                          std::chrono::milliseconds limit = SelfTestLimits{}.frameLimit);
// The picture at `seconds` of the asset's playable file (or of a movie file), exactly (no tolerance), at
// most 160 × 90, not turned by the track's orientation; from a new grabber, on the file probed off the
// main thread.
FrameBytes grabSmallFrameBytes(const MediaAsset& asset, double seconds,
                               std::chrono::milliseconds limit = SelfTestLimits{}.frameLimit);
FrameBytes grabSmallFrameBytes(const std::filesystem::path& movie, double seconds,
                               std::chrono::milliseconds limit = SelfTestLimits{}.frameLimit);

// What a movie file holds, probed off the main thread; none when it can't be read or the probe has not
// ended within the limit. Main thread.
std::optional<av::MediaFileInfo> probeMovie(const std::filesystem::path& movie,
                                            std::chrono::milliseconds limit = SelfTestLimits{}.frameLimit);
// A grabber over the movie's first video track that gives the picture at exactly the time asked, at most
// maxWidth × maxHeight (0: no limit), not turned; null when the movie has no video track that can be read.
// Main thread (the probe is waited for as above).
std::shared_ptr<av::FrameGrabber> exactMovieGrabber(const std::filesystem::path& movie, int maxWidth, int maxHeight,
                                                    std::chrono::milliseconds limit = SelfTestLimits{}.frameLimit);

// A movie's picture at 1 s, at most 90 × 160 and not turned, with the natural size of its first video
// track; 0 × 0 (and no bytes) when it has none or can't be read.
struct PortraitFrame {
    FrameBytes bytes;
    int width = 0;
    int height = 0;
};
PortraitFrame grabPortraitFrame(const std::filesystem::path& movie,
                                std::chrono::milliseconds limit = SelfTestLimits{}.frameLimit);

// The mean absolute difference of the bytes at equal positions (0 for equal lists, at most 255); 999 when
// the first list is empty or the lengths differ.
double meanByteDifference(const FrameBytes& a, const FrameBytes& b);
// The same over one byte in seven (positions 0, 7, 14, …), summed and divided by length ÷ 7 (whole), so a
// length that is not a multiple of 7 sums one byte more than it divides by. 999 as above, and for lists of
// fewer than 7 bytes, whose divisor would be 0.
double sampledByteDifference(const FrameBytes& a, const FrameBytes& b);

// Test bitmaps: 1280 × 720 pixels of red, green, blue and alpha bytes (premultiplied, no colour
// matching), rows of 5120 bytes, top row first; what nothing was rendered into stays 0.
inline constexpr int testBitmapWidth = 1280;
inline constexpr int testBitmapHeight = 720;
using TestBitmap = std::vector<std::uint8_t>;
inline constexpr std::size_t testBitmapBytes = std::size_t{testBitmapWidth} * testBitmapHeight * 4;

// Test images are pictures whose y runs upward from their bottom-left corner at (0, 0), as a renderer's
// image space does: the image of a solid colour over a rectangle (x, y from the bottom, width, height),
// transparent below and left of it.
QImage solidColourImage(const RGBA& colour, const QRect& rectangle);
// The image's region from (0, 0), `width` × `height` (cut to the bitmap), rendered into a new zeroed test
// bitmap with the region's top row first.
TestBitmap renderTestBitmap(const QImage& image, int width, int height);

// The red, green and blue bytes of the pixel differ by at most 13 between the two (alpha is not compared).
// False for a point outside, or a bitmap that is not a full test bitmap.
bool sameColourAt(QPoint point, const TestBitmap& a, const TestBitmap& b);
// The pixels of row 360 from x = 560 to 719 whose red byte lies in 71…184 (a soft edge's middle levels);
// 0 for a bitmap that is not a full test bitmap.
int edgePixelCount(const TestBitmap& bitmap);

// The frame at `seconds`, width × height, composed without source frames (TimelineCompositor::renderFrame),
// at the pixel (2, 18) counted from the bottom-left: its premultiplied red, green, blue and alpha. Zeros
// for a frame too small to hold it. Any thread.
std::array<std::uint8_t, 4> samplePixelRGBA(const TimelineInstruction& instruction, double seconds, int width,
                                            int height);

}  // namespace lumivane
