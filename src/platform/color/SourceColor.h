#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/av/MediaFile.h"
#include "platform/av/MediaReader.h"

#include <QImage>

namespace lumivane {

// The colour encoding of a video source. The editor works in SDR BT.709; other sources are
// converted on the way in: HLG and PQ by the readers while decoding (platform/av/HdrConverter.h),
// Apple Log by a colour cube the compositor applies to the source's pictures.
enum class SourceColor { standard, hlg, pq, appleLog, appleLog2 };

namespace SourceColors {

// The encoding of a video track. A "LogTransferFunction" tag (the track's, else the file's) that
// contains "apple-log" in any letter case names Apple Log: appleLog2 when it also says "wide-gamut"
// or "apple-log2", else appleLog. Otherwise the transfer characteristic tells HLG and PQ; anything
// else (and a track without tags) is standard.
SourceColor detect(const av::TrackInfo& videoTrack);

// Reader output for sources that must be converted to BT.709 while decoding (HLG and PQ: BGRA
// pictures with convertHDR on), or none when frames are read as they are.
std::optional<av::VideoOutput> readerSettings(SourceColor color);

// The 64³ colour cube that turns log-encoded pictures into BT.709, or null for standard, HLG and PQ.
// Entries of four floats (red, green, blue, alpha = 1), red changing fastest; grid index n stands for
// n ÷ 63. Built once per kind, under one lock (a second caller waits), and kept for the program's life.
// Any thread.
inline constexpr int logCubeSize = 64;
std::shared_ptr<const std::vector<float>> logCube(SourceColor color);

// The picture through the log cube of the encoding (for still pictures of log media, e.g. frame grabs),
// or the picture unchanged when the encoding has no cube. The result is premultiplied 32-bit. Any thread.
QImage applyLog(const QImage& picture, SourceColor color);

// One log-encoded colour (0...1 per channel) to BT.709: the Apple Log curve to linear light, the kind's
// gamut matrix to BT.709 primaries (negative results raised to 0), a highlight roll-off above 0.9 and
// the BT.709 transfer. appleLog and appleLog2 only.
std::array<double, 3> logToBT709(SourceColor color, std::array<double, 3> rgb);

// The kind's 3×3 gamut matrix (rows first), from its primaries to BT.709's with the D65 white point.
std::array<double, 9> gamutMatrix(SourceColor color);

}  // namespace SourceColors

}  // namespace lumivane
