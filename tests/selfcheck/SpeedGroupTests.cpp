/*
 * Runs the speed change check on one video asset, then judges made-up spans to show that one wrong
 * or missing span is enough to fail. The result derives both its verdict and its line from the two
 * span lists, so the second test needs no project.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "SelfTestSamples.h"
#include "selfcheck/SpeedGroup.h"

namespace lumivane {
namespace {

// Two seconds last 1 s at speed 2 and 4 s at speed 0.5. The third clip stays at 4 in the fast case
// but moves to 8 in the slow one.
TEST(SpeedGroup, PassesWithTheProjectsSpeedChange) {
    const MediaAsset video = testsupport::sampleAsset(MediaKind::video, 6, true);
    const auto result = checkSpeedChange(SharedList<MediaAsset>{video}, video.id);
    EXPECT_TRUE(result.passed());
    EXPECT_EQ(result.line(),
              "SPEED GROUP OK fast=[[0.0, 1.0], [1.0, 2.0], [4.0, 5.0]] slow=[[0.0, 4.0], [4.0, 8.0], [8.0, 9.0]]");
}

TEST(SpeedGroup, AnySpanOffFailsWithTheActualSpans) {
    using Spans = std::vector<std::array<double, 2>>;
    const Spans fast = {{0, 1}, {1, 2}, {4, 5}};
    const Spans slow = {{0, 4}, {4, 8}, {8, 9}};
    struct Case {
        Spans fast, slow;
    };
    const Case cases[] = {
        {{{0, 1}, {1, 2}, {2, 3}}, slow},                     // C followed the change at speed 2
        {{{0, 1}, {2, 3}, {4, 5}}, slow},                     // B left at 2
        {fast, {{0, 4}, {4, 8}, {4, 5}}},                     // C overlapped at speed 0.5
        {{{0, 1}, {1, std::nextafter(2.0, 3.0)}, {4, 5}}, slow},  // exact: no tolerance
        {fast, {{0, 4}, {4, 8}}},
    };
    // Every case keeps the first fast span right, which is why one prefix fits them all.
    for (const Case& k : cases) {
        const SpeedGroupResult result{k.fast, k.slow};
        EXPECT_FALSE(result.passed());
        EXPECT_TRUE(result.line().starts_with("SPEED GROUP FAIL fast=[[0.0, 1.0], "));
    }
    EXPECT_EQ((SpeedGroupResult{fast, {{0, 4}, {4, 8}, {4, 5}}}).line(),
              "SPEED GROUP FAIL fast=[[0.0, 1.0], [1.0, 2.0], [4.0, 5.0]] slow=[[0.0, 4.0], [4.0, 8.0], [4.0, 5.0]]");
}

}  // namespace
}  // namespace lumivane
