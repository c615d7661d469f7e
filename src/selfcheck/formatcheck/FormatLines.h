#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/MediaAsset.h"
#include "selfcheck/formatcheck/FrameSamples.h"

namespace lumivane {

class MediaRuntime;

// The texts of the format check's "FORMAT" lines. Any thread.
namespace FormatLines {

// A 3x3 matrix (rows first): "%.4f" numbers, one space within a row, " | " between rows.
std::string matrixText(const std::array<double, 9>& matrix);
// The two colour-conversion lines the run begins with.
std::string rec2020MatrixLine();
std::string wideGamutMatrixLine();

// Whether a file name marks a test pattern: it begins with "sdr_", "hlg_", "pq_" or "applelog_"
// (letter case counts).
bool isTestPattern(std::string_view name);

// "FORMAT clip.mp4: imported in 0.05s as video 320x180 30.000 fps 2.00s, audio aac  2ch 48000Hz, colour
// standard", with " (converted with ffmpeg)" after the sound for a converted file. Pictures and sound
// files are "audio"; without a runtime the sound is "none" and the colour "standard".
std::string importLine(std::string_view name, double seconds, const MediaAsset& asset, const MediaRuntime* runtime);

// One frame's line: "FORMAT <name>: <label> NO FRAME" without samples, "... frame ok" for a file that
// is no test pattern, and for a test pattern "... worst off by 3  [118,118,118  ...]".
std::string frameLine(std::string_view name, std::string_view label, const std::optional<FrameSamples>& samples,
                      bool testPattern);
// The same for a clip of the mixed timeline: "FORMAT mixed timeline, <name>: worst off by ..." and so on.
std::string mixedLine(std::string_view name, const std::optional<FrameSamples>& samples, bool testPattern);

}  // namespace FormatLines

}  // namespace lumivane
