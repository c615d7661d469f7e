/*
 * Maps any measured frame rate to the nearest entry of the standard list, and derives a project's
 * frame size and rate from a media asset within the same limits the checks use.
 */
#include "editor/FrameSettings.h"

#include <algorithm>
#include <cmath>

namespace lumivane {

double standardFrameRate(double rate) {
    // Written as a negated test so that NaN also falls back to 30, along with zero and negative
    // rates.
    if (!(rate > 1)) return 30;
    double best = standardFrameRates.front();
    for (double candidate : standardFrameRates)
        if (std::abs(candidate - rate) < std::abs(best - rate)) best = candidate;
    return best;
}

bool isStandardFrameRate(double rate) {
    return std::find(standardFrameRates.begin(), standardFrameRates.end(), rate) != standardFrameRates.end();
}

bool isFrameSide(std::int64_t side) { return side >= minimumFrameSide && side <= maximumFrameSide; }

void matchSequence(Project& project, const MediaAsset& asset) {
    project.width = std::clamp(asset.width, minimumFrameSide, maximumFrameSide);
    project.height = std::clamp(asset.height, minimumFrameSide, maximumFrameSide);
    project.fps = standardFrameRate(asset.fps);
    project.settingsLocked = true;
}

}  // namespace lumivane
