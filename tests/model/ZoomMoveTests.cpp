/*
 * Checks a zoom described by four times, p1 to p4: its weight rises from 0 to 1 between p1 and p2,
 * holds, and falls back between p3 and p4, with zoomIn leaving out the fall and zoomOut the rise.
 * ClipTransform then applies that weight to its scale and offset at a given time. Most checks are
 * tables of literal cases, so a new case is one more row.
 */
#include <array>

#include <gtest/gtest.h>

#include "model/ClipTransform.h"
#include "model/ZoomMove.h"

namespace lumivane {
namespace {

using Mode = ZoomMove::Mode;

std::array<double, 4> points(const ZoomMove& z) { return {z.p1, z.p2, z.p3, z.p4}; }

TEST(ZoomMove, DefaultLayout) {
    struct Case {
        Mode mode;
        double d;
        std::array<double, 4> points;
    };
    // The expected ramp is 1 long for a length of 4 and 2 for a length of 20. At 0.6 it is half
    // the length, so the two inOut ramps meet at 0.3 without crossing.
    const Case cases[] = {
        {Mode::zoomIn, 4, {0, 1, 4, 4}},     {Mode::inOut, 4, {0, 1, 3, 4}},       {Mode::zoomOut, 4, {0, 0, 3, 4}},
        {Mode::zoomIn, 0.6, {0, 0.3, 0.6, 0.6}}, {Mode::inOut, 0.6, {0, 0.3, 0.3, 0.6}}, {Mode::inOut, 20, {0, 2, 18, 20}},
    };
    for (const Case& c : cases) {
        ZoomMove z = ZoomMove::make(c.mode, c.d);
        EXPECT_EQ(points(z), c.points) << c.d;
        EXPECT_EQ(z.mode, c.mode);
        EXPECT_TRUE(z.smooth);
    }
}

TEST(ZoomMove, DefaultModeReadsRawStrings) {
    // The stored text for zooming out is "out". The enumerator's own name, "zoomOut", is not
    // recognised and falls back to zoomIn, as an absent value does.
    const std::pair<std::optional<std::string>, Mode> cases[] = {
        {"inOut", Mode::inOut}, {"out", Mode::zoomOut}, {"in", Mode::zoomIn},
        {"zoomOut", Mode::zoomIn}, {"", Mode::zoomIn},  {std::nullopt, Mode::zoomIn},
    };
    for (const auto& [stored, mode] : cases) EXPECT_EQ(ZoomMove::defaultMode(stored), mode) << stored.value_or("nil");
}

TEST(ZoomMove, Weight) {
    struct Case {
        ZoomMove move;
        double t, weight;
    };
    // A smooth ramp follows 3u² − 2u³: a quarter of the way up it gives 0.1875 − 0.03125 =
    // 0.15625, where a linear one gives 0.25. Both give 0.5 half way.
    const ZoomMove in{Mode::zoomIn, 0, 1, 4, 4, true};
    const ZoomMove inOut{Mode::inOut, 0, 1, 3, 4, true};
    // A ramp only 1e-7 long counts as a step too: at its own start, t = 1, the weight is already
    // 1, where an ordinary ramp would still give 0.
    const Case cases[] = {
        {in, -1, 0}, {in, 0, 0}, {in, 0.25, 0.15625}, {in, 0.5, 0.5}, {in, 1, 1}, {in, 4, 1}, {in, 9, 1},
        {ZoomMove{Mode::zoomIn, 0, 1, 4, 4, false}, 0.25, 0.25},
        {inOut, 0.5, 0.5}, {inOut, 2, 1}, {inOut, 3, 1}, {inOut, 3.5, 0.5}, {inOut, 4, 0}, {inOut, 5, 0},
        {ZoomMove{Mode::inOut, 0, 1, 3, 4, false}, 3.5, 0.5},
        {ZoomMove{Mode::zoomOut, 0, 0, 3, 4, true}, 1, 1},
        {ZoomMove{Mode::zoomIn, 0, 0, 4, 4, true}, 0, 1},       // a ramp of no length is a step
        {ZoomMove{Mode::zoomIn, 1, 1 + 1e-7, 4, 4, true}, 1, 1},
        {ZoomMove{Mode::zoomIn, 1, 1 + 1e-7, 4, 4, true}, 0.99, 0},
        {ZoomMove{Mode::zoomOut, 0, 0, 2, 2, true}, 2, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.move.weight(c.t), c.weight) << rawValue(c.move.mode) << " " << c.t;
}

TEST(ZoomMove, ClampAndFullZoomTime) {
    // Each point is held between 0 and the length and never falls below the one before it. Here 4
    // comes down to 3, then 2 is raised to that 3, and 5 comes down to 3.
    ZoomMove a{Mode::inOut, 0.5, 4, 2, 5, true};
    a.clamp(3);
    EXPECT_EQ(points(a), (std::array{0.5, 3.0, 3.0, 3.0}));
    ZoomMove b{Mode::zoomOut, -1, 0.5, 0.4, 0.6, false};
    b.clamp(3);
    EXPECT_EQ(points(b), (std::array{0.0, 0.5, 0.5, 0.6}));
    EXPECT_EQ(b.mode, Mode::zoomOut);
    EXPECT_FALSE(b.smooth);

    // Full zoom is reached at p2 when zooming in, and is last seen 0.001 before p3 when zooming
    // out. The result stays 0.001 short of the length, so 9 in a length of 4 gives 3.999, but does
    // not go below 0.
    EXPECT_EQ((ZoomMove{Mode::zoomIn, 0, 1, 4, 4, true}).fullZoomTime(4), 1);
    EXPECT_EQ((ZoomMove{Mode::zoomOut, 0, 0, 3, 4, true}).fullZoomTime(4), 2.999);
    EXPECT_EQ((ZoomMove{Mode::zoomIn, 0, 1, 4, 4, true}).fullZoomTime(0.0005), 0);
    EXPECT_EQ((ZoomMove{Mode::zoomIn, 0, 9, 9, 9, true}).fullZoomTime(4), 3.999);
}

TEST(ClipTransform, EffectiveTransform) {
    // Half way up the ramp the weight is 0.5, so the scale is 1 + (2 − 1) × 0.5 = 1.5. At time 0
    // the weight is 0 and there is no transform to apply.
    const ClipTransform zoomed{2, 0.8, -0.1, ZoomMove{Mode::zoomIn, 0, 1, 4, 4, true}};
    auto half = zoomed.effective(0.5);
    ASSERT_TRUE(half);
    EXPECT_DOUBLE_EQ(half->scale, 1.5);
    EXPECT_DOUBLE_EQ(half->x, 0.25);  // 0.8 held to 0.5, then halved
    EXPECT_DOUBLE_EQ(half->y, -0.05);
    EXPECT_FALSE(half->zoom);
    EXPECT_FALSE(zoomed.effective(0));

    // Without a zoom the time plays no part and the transform comes back unchanged, even with an
    // offset beyond what its scale allows.
    EXPECT_EQ((ClipTransform{1.0005, 0.3, 0.1, std::nullopt}).effective(7), (ClipTransform{1.0005, 0.3, 0.1, std::nullopt}));
    EXPECT_FALSE((ClipTransform{1, 0, 0, std::nullopt}).effective(0));
    // The offset may reach (scale − 1) / 2 either way, which is 0.25 at a scale of 1.5.
    EXPECT_EQ((ClipTransform{1.5, 0.4, -0.3, std::nullopt}).clampedOffset(), (std::pair{0.25, -0.25}));
    EXPECT_FALSE((ClipTransform{1.001, 0, 0, std::nullopt}).isEnlarged());
}

}  // namespace
}  // namespace lumivane
