/*
 * Turns the settings and a project into the numbers and the cut project that an encode starts
 * from. Nothing is cached or changed, so the calls have no required order among themselves.
 */
#include "export/ExportSettings.h"

#include <algorithm>
#include <cmath>

#include "model/ProjectQueries.h"
#include "model/RippleTrim.h"

namespace lumivane {

Project ExportSettings::exportProject(const Project& project) const {
    if (!rangeOnly) return project;
    // inOutRange orders the ends and gives none for a range shorter than one frame.
    const std::optional<TimeRange> range = inOutRange(project);
    if (!range) return project;
    return cropped(project, range->lower, range->upper);
}

namespace {

// 2 × round(x / 2), halves away from zero, and never below 2.
double evenSide(double x) {
    // A canvas of 1080 × 1920 exported at height 1080 asks for a width of 607.5; half of that
    // rounds to 304, which gives 608.
    return std::max(2.0, 2 * std::round(x / 2));
}

}  // namespace

std::pair<double, double> ExportSettings::outputSize(const Project& project) const {
    const double canvasWidth = static_cast<double>(project.width);
    const double canvasHeight = static_cast<double>(project.height);
    double w = 0;
    double h = 0;
    if (shape == Shape::original) {
        h = height ? *height : canvasHeight;
        // The divisor is held to at least 1, so a canvas height of 0 gives no division by zero;
        // evenSide then lifts the sides to 2.
        w = canvasWidth * h / std::max(canvasHeight, 1.0);
    } else {
        const double side = height ? *height : std::min(canvasWidth, canvasHeight);
        w = side;
        // A side of 1080 gives 1920 for vertical, 1350 for portrait and 1080 for square.
        h = shape == Shape::vertical ? side * 16 / 9 : shape == Shape::portrait ? side * 1.25 : side;
    }
    return {evenSide(w), evenSide(h)};
}

std::int64_t ExportSettings::videoBitRate(double width, double height, double fps) const {
    double bitsPerPixel = quality == Quality::high ? 0.2 : 0.085;
    if (codec == Codec::hevc) bitsPerPixel *= 0.62;
    // 1920 × 1080 at 30 fps in high quality H.264 comes to about 12.4 million. A 120 fps project
    // gets the same rate as a 60 fps one.
    return static_cast<std::int64_t>(width * height * std::min(fps, 60.0) * bitsPerPixel);
}

int ExportSettings::audioBitRate() const {
    return quality == Quality::high ? 256000 : 160000;
}

std::string_view ExportSettings::fileExtension() const {
    return format == Format::wav ? "wav" : "mp4";
}

}  // namespace lumivane
