// The bars' shared arithmetic (grip drags, hit zones) and the short figures of the panel: the level
// meter's face, the gain pill's typed and dragged values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "settings/Palette.h"
#include "support/ViewTestSupport.h"
#include "timeline/BarDrag.h"
#include "timeline/GainPill.h"
#include "timeline/LevelMeter.h"

namespace lumivane {
namespace {

TEST(GripDrag, MirrorKeepsThePlayheadAndBoundsHold) {
    // The playhead at 125 of 100…200 (a quarter in): k = 1/3 keeps it a quarter in as the thumb shrinks.
    const double k = gripMirror(BarZone::endGrip, 0.25);
    EXPECT_NEAR(k, 1.0 / 3, 1e-12);
    for (const double t : {-30.0, -10.0, 40.0}) {
        const auto [s, e] = gripDrag(2, 100, 200, t, 400, 20, 400, k);
        EXPECT_NEAR((125 - s) / (e - s), 0.25, 1e-9) << t;
    }
    // Past the middle the end grip moves both edges alike; the start grip mirrors from the middle on.
    EXPECT_EQ(gripMirror(BarZone::endGrip, 0.7), 1);
    EXPECT_NEAR(gripMirror(BarZone::startGrip, 0.8), 0.25, 1e-12);
    EXPECT_EQ(gripMirror(BarZone::startGrip, 0.3), 1);
    EXPECT_EQ(gripMirror(BarZone::body, 0.5), 1);
    // Growing past the longest thumb stops at it.
    const auto [s, e] = gripDrag(0, 100, 200, -200, 400, 20, 150, 1);
    EXPECT_NEAR(e - s, 150, 1e-3);
}

TEST(BarZone, GripsAreAThirdOnShortThumbsAndTakeTwoPointsOfSlack) {
    struct Case {
        double position, start, length;
        std::optional<BarZone> zone;
    };
    const Case cases[] = {
        {97.9, 100, 30, std::nullopt},         {98, 100, 30, BarZone::startGrip},
        {109.9, 100, 30, BarZone::startGrip},  {110.1, 100, 30, BarZone::body},
        {120.1, 100, 30, BarZone::endGrip},    {132, 100, 30, BarZone::endGrip},
        {132.1, 100, 30, std::nullopt},        {113.9, 100, 42, BarZone::startGrip},  // 42: grips of 14
        {114.1, 100, 42, BarZone::body},       {128.1, 100, 42, BarZone::endGrip},
        {113.9, 100, 41, BarZone::body},       // 41: a third, 13.67
    };
    for (const Case& c : cases) EXPECT_EQ(barZone(c.position, c.start, c.length), c.zone) << c.position << " " << c.length;
}

TEST(LevelMeterFace, SegmentsColoursPeakAndClipping) {
    testsupport::useTheme(AppTheme::dark);
    EXPECT_EQ(LevelMeter::segmentCount(12), 3);
    EXPECT_EQ(LevelMeter::segmentCount(2), 3);
    EXPECT_EQ(LevelMeter::segmentCount(30), 9);
    EXPECT_EQ(LevelMeter::segmentCount(31), 9);
    EXPECT_EQ(LevelMeter::segmentCount(32), 10);

    const auto litOf = [](const MeterReading& reading) {
        std::vector<int> lit;
        const auto face = LevelMeter::face(30, reading);
        for (std::size_t i = 0; i < face.lit.size(); ++i)
            if (face.lit[i]) lit.push_back(int(i));
        return lit;
    };
    EXPECT_TRUE(litOf({-60, -60, false}).empty());
    EXPECT_EQ(litOf({0, 0, false}), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(litOf({-30, -60, false}), (std::vector<int>{0, 1, 2, 3}));
    // The peak lights its own segment above the level: −10 dB → 7.5 → 7, minus 1.
    EXPECT_EQ(litOf({-60, -10, false}), (std::vector<int>{6}));
    EXPECT_TRUE(litOf({-60, -59.6, false}).empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(litOf({nan, nan, false}).empty());

    const auto all = LevelMeter::face(30, {0, 0, true});
    EXPECT_EQ(all.segments[8], Palette::meterHotColor());
    EXPECT_EQ(all.segments[7], Palette::meterWarmColor());
    EXPECT_EQ(all.segments[6], Palette::meterLowColor());
    EXPECT_EQ(all.segments[0], Palette::meterLowColor());
    EXPECT_EQ(all.clipMark, Palette::meterHotColor());
    const auto silent = LevelMeter::face(30, MeterReading::silent());
    EXPECT_EQ(silent.segments[8], Palette::wellColor());
    EXPECT_EQ(silent.clipMark, Palette::wellColor());
}

TEST(GainPillValues, TypedAndDraggedGains) {
    const std::pair<QString, std::optional<double>> typed[] = {
        {QStringLiteral("\u22123,5"), -3.5}, {QStringLiteral("+4"), 4.0},     {QStringLiteral("20"), 12.0},
        {QStringLiteral("abc"), std::nullopt}, {QStringLiteral(""), std::nullopt}, {QStringLiteral("-80"), -60.0},
        {QStringLiteral("2.25 dB"), 2.3},    {QStringLiteral("-2.25"), -2.3},  {QStringLiteral("1-2"), std::nullopt},
        {QStringLiteral("1.2.3"), std::nullopt},
    };
    for (const auto& [text, gain] : typed) EXPECT_EQ(GainPill::typedGain(text), gain) << text.toStdString();

    EXPECT_EQ(GainPill::draggedGain(0, 100), 12);
    EXPECT_EQ(GainPill::draggedGain(0, -1000), -60);
    EXPECT_NEAR(GainPill::draggedGain(-3, 10), -1.5, 1e-12);
    EXPECT_EQ(GainPill::fieldText(-59.5), QStringLiteral("-60"));
    EXPECT_EQ(GainPill::fieldText(-2.04), QStringLiteral("-2.0"));
}

}  // namespace
}  // namespace lumivane
