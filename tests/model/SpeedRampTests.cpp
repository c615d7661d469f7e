/*
 * Checks speed ramp arithmetic against worked numbers, against a plain step-by-step copy of the
 * mapping, and through the clips and clocks that use it. A ramp gives playback speed as a function
 * of source time; timelineSpan adds up 1/speed to get timeline seconds, and sourceAdvance goes the
 * other way. The sweeps compare with exact equality, so even a regrouped floating-point expression
 * on either side can fail them.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "model/SourceClock.h"
#include "model/SpeedRamp.h"

namespace lumivane {
namespace {

// The ramp of the worked example: eases 1...3 and 5...7 around base speed 4, speed 1 outside.
const SpeedRamp example{1, 3, 5, 7, 1, 1};

TEST(SpeedRamp, SpeedCurveEasesInLogSpeed) {
    // At s = 2 the ease is half done and the speed is the geometric mean of 1 and 4, which is 2; a
    // linear blend would give 2.5.
    const std::pair<double, double> points[] = {{0.5, 1}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {6, 2}, {7, 1}, {8, 1}};
    for (auto [s, speed] : points) EXPECT_NEAR(example.speed(s, 4), speed, 1e-12) << s;
    // Where the eases overlap the ease-in decides; a zero-width ease never divides by zero.
    EXPECT_EQ((SpeedRamp{2, 2, 0, 1, 0.5, 3}).speed(1.5, 2), 0.5);
    EXPECT_NEAR((SpeedRamp{1, 3, 0, 4, 1, 1}).speed(2, 4), 2, 1e-12);
}

TEST(SpeedRamp, TimelineSpanAndItsInverse) {
    // The constant stretches take 1 s for source 0 to 1, 2/4 = 0.5 s for 3 to 5 and 1 s for 7 to
    // 8; the two mirror-image eases share the remaining 2.2404 s.
    double span = example.timelineSpan(0, 8, 4);
    EXPECT_NEAR(span, 4.7404, 5e-5);
    EXPECT_NEAR(span, 4.740377, 1e-5);
    EXPECT_EQ(example.timelineSpan(8, 0, 4), -span);
    EXPECT_NEAR(example.sourceAdvance(0, span, 4), 8, 1e-9);
    EXPECT_NEAR(example.sourceAdvance(0, span + 1, 4), 9, 1e-12);  // one more second at endSpeed 1
    EXPECT_NEAR(example.sourceAdvance(8, -span, 4), 0, 1e-9);
    EXPECT_EQ(example.sourceAdvance(3.5, 1e-13, 4), 3.5);

    const SpeedRamp flat{0, 0, 10, 10, 1, 1};
    EXPECT_EQ(flat.timelineSpan(0, 10, 2), 5);
    EXPECT_NEAR(flat.sourceAdvance(0, 5, 2), 10, 10 * std::ldexp(1.0, -40));
}

TEST(SpeedRamp, MirroredReflectsAboutAPoint) {
    // Each breakpoint p becomes 10 - p, so 7 turns into 3 and 1 into 9. Their order flips to stay
    // ascending, and the start and end speeds trade places.
    EXPECT_EQ((SpeedRamp{1, 3, 5, 7, 0.5, 2}).mirrored(10), (SpeedRamp{3, 5, 7, 9, 2, 0.5}));
}

// The mapping as written out step by step, to hold the shortcuts of SpeedRamp and SourceClock to.
namespace reference {

double speed(const SpeedRamp& r, double s, double base) {
    auto curve = [](double p, double q, double u) {
        double w = (3 - 2 * u) * (u * u);
        return std::exp(std::log(p) + (std::log(q) - std::log(p)) * w);
    };
    // The strict comparison makes inTo itself run at base speed. With a zero-width ease, s < inTo
    // implies s <= inFrom, so startSpeed is returned before the division is reached.
    if (s < r.inTo) return s <= r.inFrom ? r.startSpeed : curve(r.startSpeed, base, (s - r.inFrom) / (r.inTo - r.inFrom));
    if (s > r.outFrom) return s >= r.outTo ? r.endSpeed : curve(base, r.endSpeed, (s - r.outFrom) / (r.outTo - r.outFrom));
    return base;
}

double span(const SpeedRamp& r, double a, double b, double base) {
    if (a > b) return -span(r, b, a, base);
    double k = a, sum = 0;
    // Breakpoints are taken in stored order and those not beyond k are skipped, so for {1, 6, 2,
    // 4} a walk from 0 stops at 1 and 6 and passes over 2 and 4.
    for (double l : {r.inFrom, r.inTo, r.outFrom, r.outTo, b}) {
        if (l <= k) continue;
        double m = std::min(b, l);
        if (m > k) {
            double vk = speed(r, k, base), vm = speed(r, m, base), vc = speed(r, (k + m) * 0.5, base);
            // Equal speeds at both ends do not prove a constant leg, so the middle is sampled too.
            // A leg that ends at a zero-width ease reads the base speed there and goes to the sum
            // below.
            if (std::abs(vk - vm) < 1e-12 && std::abs(vk - vc) < 1e-12) {
                sum += (m - k) / vk;
            } else {
                // Simpson's rule over 24 intervals of 1/speed, with weights 1, 4, 2, ..., 4, 1.
                double h = (m - k) / 24, s = 1 / vk + 1 / vm;
                for (int i = 1; i < 24; ++i) s += (i % 2 == 1 ? 4 : 2) / speed(r, k + i * h, base);
                sum += h * s / 3;
            }
        }
        k = m;
        if (k >= b) break;
    }
    return sum;
}

double advance(const SpeedRamp& r, double a, double d, double base) {
    if (std::abs(d) < 1e-12) return a;
    std::vector<double> stops;
    for (double p : {r.inFrom, r.inTo, r.outFrom, r.outTo})
        if (d > 0 ? p > a : p < a) stops.push_back(p);
    // Unlike in span, the stops are sorted, so they are met in the direction of travel even when
    // the ramp is stored out of order.
    std::sort(stops.begin(), stops.end());
    if (d < 0) std::reverse(stops.begin(), stops.end());
    double remaining = std::abs(d), l = a;
    for (double m : stops) {
        double leg = std::abs(span(r, l, m, base));
        if (leg >= remaining) {
            // The target lies inside this leg: its fraction of the leg is halved in on 40 times,
            // and the middle of the last bracket is the answer.
            double lo = 0, hi = 1;
            for (int i = 0; i < 40; ++i) {
                double mid = (lo + hi) / 2;
                (std::abs(span(r, l, l + (m - l) * mid, base)) < remaining ? lo : hi) = mid;
            }
            return l + (m - l) * (lo + hi) * 0.5;
        }
        remaining -= leg;
        l = m;
    }
    // Speed is read just past the last stop because a breakpoint itself runs at base speed when
    // its ease has zero width: for outFrom = outTo = 6, speed(6) is the base but 6 + 1e-9 gives
    // endSpeed.
    double v = speed(r, d > 0 ? l + 1e-9 : l - 1e-9, base);
    return d > 0 ? l + v * remaining : l - v * remaining;
}

}  // namespace reference

// SourceClock works out its legs once and short-cuts constant stretches; every answer must still be the
// step-by-step one to the last bit, forwards and backwards, on tidy and on odd ramps.
TEST(SpeedRamp, ShortcutsGiveTheStepByStepResultExactly) {
    const SpeedRamp ramps[] = {
        example,
        {0, 0, 10, 10, 1, 1},
        {2, 2, 6, 6, 0.5, 3},     // zero-width eases: the speed jumps at the breakpoints
        {1, 3, 3, 5, 0.25, 8},    // eases that meet
        {1, 6, 2, 4, 1, 3},       // out of order: walked as stored, the ease-in governs the overlap
        {-2, 1, 9, 12, 0.05, 100},
    };
    for (const SpeedRamp& r : ramps) {
        for (double base : {0.5, 2.0}) {
            for (double sourceStart : {0.0, 1.5, 4.0}) {
                const SourceClock clock(10, sourceStart, base, r);
                for (double t = 0; t <= 22; t += 0.37) {
                    double expected = reference::advance(r, sourceStart, t - 10, base);
                    EXPECT_EQ(r.sourceAdvance(sourceStart, t - 10, base), expected) << t;
                    EXPECT_EQ(clock.sourceTime(t), expected) << t;
                }
                EXPECT_EQ(r.timelineSpan(sourceStart, 9.5, base), reference::span(r, sourceStart, 9.5, base));
            }
        }
    }
}

// Lookups in constant stretches take a short cut around the halvings; swept densely, forwards and back.
TEST(SpeedRamp, ConstantStretchesSweptDensely) {
    const SpeedRamp r{2, 2.5, 30, 31, 0.7, 3};
    for (double base : {1.3, 0.37, 7.0}) {
        // Starting at source 16, the 1.5 s either way reach at most 10.5 source seconds at base 7,
        // which stays inside the constant stretch from 2.5 to 30.
        const SourceClock middle(40, 16, base, r);
        // Runs at 0.7 from source 0.25 and reaches the ease at 2 after 2.5 s, so the end of the
        // sweep also crosses out of the constant stretch.
        const SourceClock head(0, 0.25, base, r);
        for (double t = 0; t <= 3; t += 0.000731) {
            const double at = 38.5 + t;
            EXPECT_EQ(middle.sourceTime(at), reference::advance(r, 16, at - 40, base)) << t;
            EXPECT_EQ(head.sourceTime(t), reference::advance(r, 0.25, t, base)) << t;
        }
    }
}

TEST(ClipTiming, RampsCountOnlyOnRetimableClips) {
    Clip c;
    c.start = 10;
    c.duration = 4;
    c.sourceStart = 4;
    c.speed = 2;
    EXPECT_EQ(c.speedRange(), (std::pair{2.0, 2.0}));
    EXPECT_EQ(c.headMargin(0), 2);
    EXPECT_EQ(c.headMargin(1), 1.5) << "counted down to where the file's content starts";
    EXPECT_EQ(c.headMargin(5), 0) << "never below nothing";
    EXPECT_EQ(c.sourceSpan(), 8);
    EXPECT_EQ(c.sourceTime(11), 6);
    EXPECT_EQ(c.timelineSpan(4, 8), 2);

    c.ramp = SpeedRamp{5, 6, 8, 9, 0.5, 3};
    EXPECT_TRUE(c.hasRamp());
    EXPECT_EQ(c.speedRange(), (std::pair{0.5, 3.0}));
    EXPECT_EQ(c.speedAt(4), 0.5);
    EXPECT_EQ(c.sourceTime(11), c.ramp->sourceAdvance(4, 1, 2));
    EXPECT_EQ(c.sourceSpan(), c.ramp->sourceAdvance(4, 4, 2) - 4);
    EXPECT_EQ(c.headMargin(0), c.ramp->timelineSpan(0, 4, 2));
    EXPECT_EQ(c.headMargin(1), c.ramp->timelineSpan(1, 4, 2));

    // The unary plus turns each lambda into a plain function pointer, giving the list a single
    // element type.
    for (auto change : {+[](Clip& x) { x.kind = ClipKind::image; }, +[](Clip& x) { x.freeze = true; }}) {
        Clip other = c;
        change(other);
        EXPECT_FALSE(other.hasRamp());
        // Clip::sourceTime still moves at the plain speed of 2 on a frozen clip, 4 + 1 * 2;
        // holding the frame is done by SourceClock.
        EXPECT_EQ(other.sourceTime(11), 6);
        EXPECT_EQ(other.speedRange(), (std::pair{2.0, 2.0}));
        EXPECT_EQ(other.headMargin(0), std::numeric_limits<double>::infinity());
    }
}

TEST(SourceClock, FreezeFramesHoldTheirSourceStart) {
    Clip c;
    c.start = 3;
    c.sourceStart = 7;
    c.speed = 2;
    c.ramp = SpeedRamp{8, 9, 10, 11, 1, 1};
    c.freeze = true;
    SourceClock frozen(c);
    EXPECT_EQ(frozen.speed(), 0);
    EXPECT_FALSE(frozen.ramp());
    EXPECT_EQ(frozen.sourceTime(5), 7);

    c.freeze.reset();
    c.kind = ClipKind::text;  // a stored ramp is kept, whatever the kind
    SourceClock kept(c);
    EXPECT_EQ(kept.ramp(), c.ramp);
    EXPECT_EQ(kept, SourceClock(3, 7, 2, c.ramp));
    EXPECT_FALSE(kept == SourceClock(3, 7, 2, std::nullopt));
}

}  // namespace
}  // namespace lumivane
