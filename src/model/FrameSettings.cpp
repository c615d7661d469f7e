/*
 * Snaps frame rates and sizes to the supported ones and copies a video's settings to the project.
 * Setting and comparing share matchedFrame, so a project just matched to an asset compares as
 * equal to it.
 */
#include "model/FrameSettings.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumivane {

double standardFrameRate(double rate) {
    // Written as a negation so that NaN also gets 30.
    if (!(rate > 1)) return 30;
    double best = standardFrameRates.front();
    // The strict comparison keeps the earlier rate on a tie.
    for (double candidate : standardFrameRates)
        if (std::abs(candidate - rate) < std::abs(best - rate)) best = candidate;
    return best;
}

bool isStandardFrameRate(double rate) {
    return std::find(standardFrameRates.begin(), standardFrameRates.end(), rate) != standardFrameRates.end();
}

std::string fpsLabel(double rate) {
    const double whole = std::round(rate);
    // 29.97 is 0.03 away from 30, so it keeps two decimals.
    if (std::abs(rate - whole) < 0.001) return fixedText(whole, 0) + " fps";
    return fixedText(rate, 2) + " fps";
}

bool isFrameSide(std::int64_t side) { return side >= minimumFrameSide && side <= maximumFrameSide; }

namespace {

// The frame a video's settings snap to.
struct MatchedFrame {
    std::int64_t width;
    std::int64_t height;
    double fps;
};

MatchedFrame matchedFrame(const MediaAsset& asset) {
    // A width or height of 0 becomes the minimum side; each side is limited separately, so the
    // aspect ratio can change.
    return {std::clamp(asset.width, minimumFrameSide, maximumFrameSide),
            std::clamp(asset.height, minimumFrameSide, maximumFrameSide), standardFrameRate(asset.fps)};
}

}  // namespace

void matchSequence(Project& project, const MediaAsset& asset) {
    const MatchedFrame frame = matchedFrame(asset);
    project.width = frame.width;
    project.height = frame.height;
    project.fps = frame.fps;
    project.settingsLocked = true;
}

bool sequenceMatches(const Project& project, const MediaAsset& asset) {
    const MatchedFrame frame = matchedFrame(asset);
    return project.width == frame.width && project.height == frame.height && project.fps == frame.fps;
}

}  // namespace lumivane
