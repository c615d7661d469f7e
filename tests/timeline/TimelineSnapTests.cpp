#include <gtest/gtest.h>

#include "timeline/TimelineSnap.h"

namespace lumivane {
namespace {

TEST(TimelineSnapTest, ReachFollowsTheZoom) {
    // 6 points at 100 pps reach 0.06 s; at 50 pps 0.12 s.
    EXPECT_TRUE(TimelineSnap::find({1.05}, {1.0}, 6, 100));
    EXPECT_FALSE(TimelineSnap::find({1.07}, {1.0}, 6, 100));
    EXPECT_TRUE(TimelineSnap::find({1.119}, {1.0}, 6, 50));
    EXPECT_FALSE(TimelineSnap::find({1.121}, {1.0}, 6, 50));
    const auto s = TimelineSnap::find({1.05}, {1.0}, 6, 100);
    EXPECT_NEAR(s->offset, -0.05, 1e-12);
    EXPECT_EQ(s->line, 1.0);
}

TEST(TimelineSnapTest, SmallestShiftWinsAndTiesKeepTheEarliestPair) {
    // A marker (listed first) and a clip end at the same distance either side: the marker.
    auto s = TimelineSnap::find({5.0}, {4.97, 5.03}, 8, 100);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->line, 4.97);
    // Two moving clips: the pair with the smaller distance decides the shift of both.
    s = TimelineSnap::find({2.0, 7.0}, {2.05, 6.98}, 8, 100);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->line, 6.98);
    EXPECT_NEAR(s->offset, -0.02, 1e-12);
    EXPECT_FALSE(TimelineSnap::find({}, {1.0}, 8, 100));
    EXPECT_FALSE(TimelineSnap::find({1.0}, {}, 8, 100));
}

}  // namespace
}  // namespace lumivane
