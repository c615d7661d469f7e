#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/MediaAsset.h"
#include "model/Project.h"

namespace lumivane {

// The frame sizes and rates a project may be set to. Projects read from files keep whatever they
// hold; these limits apply to the commands that change the settings. Pure functions: any thread.

inline constexpr std::int64_t minimumFrameSide = 16;
inline constexpr std::int64_t maximumFrameSide = 8192;

// The menu of frame rates, in order.
inline constexpr std::array<double, 11> standardFrameRates = {23.976, 24, 25, 29.97, 30, 50,
                                                              59.94, 60, 100, 119.88, 120};

// The standard rate nearest to rate (the earlier one on a tie); 30 for a rate of 1 or less or one
// that is not a number.
double standardFrameRate(double rate);
bool isStandardFrameRate(double rate);
// A rate as the person reads it: a whole number when the rate is within 0.001 of one, otherwise two
// decimals, then " fps" (30 -> "30 fps", 23.976 -> "23.98 fps").
std::string fpsLabel(double rate);
bool isFrameSide(std::int64_t side);  // within minimumFrameSide...maximumFrameSide

// Sets the project's frame to the video's: its width and height (held within the frame-side range),
// the standard rate nearest to its rate, and locks the settings.
void matchSequence(Project& project, const MediaAsset& asset);
// Whether the project already has the frame matchSequence would give it for the video.
bool sequenceMatches(const Project& project, const MediaAsset& asset);

}  // namespace lumivane
