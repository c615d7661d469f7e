#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/FrameSettings.h"

namespace lumivane {
namespace {

TEST(FrameSettings, StandardRateIsTheNearestEntryAndThirtyWithoutAUsableRate) {
    const std::vector<std::pair<double, double>> cases = {
        {23.98, 23.976}, {27.5, 29.97}, {0, 30}, {1, 30}, {24.5, 24}, {59.94, 59.94}, {200, 120}, {std::nan(""), 30}};
    for (const auto& [fps, rate] : cases) EXPECT_EQ(standardFrameRate(fps), rate) << fps;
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
