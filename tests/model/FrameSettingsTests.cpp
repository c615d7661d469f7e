/*
 * Checks the rules that fit a project's frame to its media: a measured rate goes to a standard
 * one, a rate becomes a label, and a project matches a video once it has the settings
 * matchSequence gives it.
 */
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/FrameSettings.h"

namespace lumivane {
namespace {

TEST(FrameSettings, StandardRateIsTheNearestEntryAndThirtyWithoutAUsableRate) {
    const std::vector<std::pair<double, double>> cases = {
        {23.98, 23.976}, {27.5, 29.97}, {29.98, 29.97}, {30.0003, 30}, {0, 30}, {1, 30}, {24.5, 24}, {59.94, 59.94}, {200, 120}, {std::nan(""), 30}};
    for (const auto& [fps, rate] : cases) EXPECT_EQ(standardFrameRate(fps), rate) << fps;
}

// 29.9995 is 0.0005 from 30 and loses its decimals, while 24.0015 is 0.0015 from 24 and keeps
// them, so the tolerance for a whole number lies between those two distances.
TEST(FrameSettings, RateLabelsAreWholeNearAWholeNumberElseTwoDecimals) {
    const std::vector<std::pair<double, const char*>> cases = {
        {30, "30 fps"},         {23.976, "23.98 fps"}, {29.97, "29.97 fps"}, {29.9995, "30 fps"},
        {24.0015, "24.00 fps"}, {119.88, "119.88 fps"}, {0, "0 fps"},       {59.94005994, "59.94 fps"}};
    for (const auto& [rate, label] : cases) EXPECT_EQ(fpsLabel(rate), label) << rate;
}

TEST(FrameSettings, SequenceMatchesOnlyTheFrameMatchSequenceGives) {
    MediaAsset video;
    video.width = 12000;
    video.height = 1080;
    video.fps = 29.97002997;
    Project project;
    EXPECT_FALSE(sequenceMatches(project, video));
    matchSequence(project, video);
    EXPECT_EQ(project.width, maximumFrameSide);
    EXPECT_EQ(project.fps, 29.97);
    // Holds although the video's rate is 29.97002997 and the project's 29.97, so the comparison
    // must use the adjusted rate and not the raw one.
    EXPECT_TRUE(sequenceMatches(project, video));

    // Each of the three settings counts on its own.
    for (auto change : {+[](Project& p) { p.width -= 1; }, +[](Project& p) { p.height += 1; },
                        +[](Project& p) { p.fps = 30; }}) {
        Project other = project;
        change(other);
        EXPECT_FALSE(sequenceMatches(other, video));
    }
}

}  // namespace
}  // namespace lumivane
