#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/Enums.h"

namespace lumivane {

// What a video or a still picture looks like over time: brightness, sharpness, motion, colourfulness and
// faces at regular moments. Obtained through load(), which keeps one cached copy per version of the file.
// No aesthetic score is measured here: `aesthetic` and `utility` stay absent unless a caller sets them.
struct ClipAnalysis {
    struct Sample {
        double time = 0;       // the file's second at which the frame was asked for (0 for a still)
        double luma = 0;       // mean grey level, 0…1
        double sharpness = 0;  // variance of the Laplacian of the grey copy, in grey levels squared (0…255)
        double motion = 0;     // mean absolute grey difference to the previous measured frame, 0…1
        double color = 0;      // colourfulness, 0…1.5
        int faces = 0;
        std::optional<double> aesthetic;
        std::optional<bool> utility;

        friend bool operator==(const Sample&, const Sample&) = default;
    };

    static constexpr double stillDuration = 5.0;
    static constexpr int greyWidth = 160, greyHeight = 90;

    // The file's second the video's pictures end at (its length when they start at 0, as they mostly do;
    // a file whose content begins late has its samples from there on), or 5.0 for a still. An end, not a
    // length; the cache file keeps it as "duration".
    double endSecond = 0;
    std::optional<double> created;   // seconds since 2001-01-01 00:00:00 UTC
    std::vector<Sample> samples;     // in time order; never empty in a stored analysis
    // Whether its samples were taken where the file's content is (MediaRuntime::contentStart), as every
    // analysis made now is; false for a cache written before ("contentClock" missing), whose samples of a
    // file whose content starts late count from the file's 0.
    bool contentClock = true;

    friend bool operator==(const ClipAnalysis&, const ClipAnalysis&) = default;

    // The analysis of the file: from its cache file when that decodes (whatever kind it was made for; one
    // written before samples were taken where the content is only for a still or a file whose content
    // starts at 0, which count the same either way), else computed (a still for kind image, a video
    // otherwise) and cached unless a number is not finite.
    // None when the file can't be read, lasts 0.2 s or less or gives no frame. Blocks; any thread but the
    // main one.
    static std::optional<ClipAnalysis> load(const std::string& path, MediaKind kind);
    // Computing without the cache. A video is sampled over its content, from where it starts to the end
    // of its pictures, in the file's seconds.
    static std::optional<ClipAnalysis> analyzeStill(const std::string& path);
    static std::optional<ClipAnalysis> analyzeVideo(const std::string& path);
    // The sampling times of a video lasting `duration` seconds: step = max(0.25, duration ÷ 60), times
    // step ÷ 2 + k × step while below duration − 0.04.
    static std::vector<double> sampleTimes(double duration);

    // Compact JSON; optional keys are left out when absent, "contentClock" is written when true. None when
    // a number is not finite.
    std::optional<std::string> toJson() const;
    static std::optional<ClipAnalysis> fromJson(const std::string& bytes);
};

// Measures one frame at `time` on a 160 × 90 grey and a 48 × 27 colour copy; `previousGrey` (the last
// measured frame's grey copy, empty for none) gives the motion and is replaced by this frame's. faces 0,
// no aesthetic. None for an empty image (previousGrey is then left alone).
std::optional<ClipAnalysis::Sample> measureFrame(const QImage& image, double time, std::vector<std::uint8_t>& previousGrey);

// Faces whose box covers more than 0.4 % of the picture; 0 when detection fails.
int countFaces(const QImage& image);

// Mean and population standard deviation; both NaN for an empty list.
std::pair<double, double> meanAndDeviation(const std::vector<double>& values);

}  // namespace lumivane
