/*
 * Checks colour grading at three levels: the stored settings, the recipe that turns one colour
 * into another, and the pixel functions and colour conversions beneath. Settings are tested as
 * plain values, for identity, equality and hashing, because they serve as dictionary keys. Recipes
 * are found by look name, and some carry a custom pixel function that is also tested directly.
 * Computed colours are mostly compared within a tolerance that suits the precision of the expected
 * numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_map>

#include "model/ColorGrade.h"
#include "model/GradeRecipe.h"
#include "model/Hashing.h"
#include "model/LookFunctions.h"

namespace lumivane {
namespace {

void expectNear(const RGB& actual, const RGB& expected, double tolerance) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

TEST(ColorGrade, IsIdentityOnlyWithoutLookAndWithEveryNumberZero) {
    struct Case {
        const char* what;
        ColorGrade grade;
        bool identity;
    };
    // The look is optional, so any name present counts, even an empty one or one at intensity 0,
    // while the intensity alone does not. Minus zero equals zero; NaN equals nothing, so it is not
    // neutral.
    const Case cases[] = {
        {"neutral", {}, true},
        {"no look at intensity 0", {.lookIntensity = 0}, true},
        {"negative zeros", {.exposure = -0.0, .midtones = {0, -0.0}}, true},
        {"a look at intensity 0", {.look = "Mono", .lookIntensity = 0}, false},
        {"a look named \"none\"", {.look = "none"}, false},
        {"an empty look name", {.look = ""}, false},
        {"exposure", {.exposure = 0.01}, false},
        {"tint", {.tint = -1}, false},
        {"a highlights wheel", {.highlights = {0, 0.2}}, false},
        {"a number that is not a number", {.contrast = std::numeric_limits<double>::quiet_NaN()}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.grade.isIdentity(), c.identity) << c.what;
}

TEST(ColorGrade, KeysDictionariesByValue) {
    ColorGrade a;
    a.look = "Mono";
    a.shadows = {0.0, 0.5};
    ColorGrade negativeZero = a;
    negativeZero.shadows.x = -0.0;
    ColorGrade noLook = a;
    noLook.look.reset();
    ColorGrade emptyLook = a;
    emptyLook.look = "";

    std::unordered_map<ColorGrade, int, ValueHash<ColorGrade>> byGrade{{a, 1}, {noLook, 2}, {emptyLook, 3}};
    EXPECT_EQ(byGrade.size(), 3u);
    // Equal keys must hash alike. Since -0.0 == 0.0, a hash of the raw bits could make the lookup
    // below miss.
    EXPECT_EQ(hashValue(negativeZero), hashValue(a));
    EXPECT_EQ(byGrade.at(negativeZero), 1);
}

TEST(GradeRecipe, FindsLooksByExactNameAndOffersEight) {
    const char* offered[] = {"Warm film", "Golden hour", "Film print", "Teal and orange",
                             "Pastel",    "Bleach bypass", "Mono",     "Cool night"};
    const auto looks = builtInLooks();
    ASSERT_EQ(looks.size(), 8u);
    for (std::size_t i = 0; i < looks.size(); ++i) {
        EXPECT_EQ(looks[i].name, offered[i]);
        // Comparing addresses shows that the list and the lookup share the same stored recipes, so
        // the list must be a view; a copy would have other addresses.
        EXPECT_EQ(GradeRecipe::forLook(offered[i]), &looks[i].recipe);
    }

    // This look is not among the eight offered, yet it can still be found by name.
    const GradeRecipe* faded = GradeRecipe::forLook("Faded");
    ASSERT_NE(faded, nullptr);
    EXPECT_EQ(faded->contrast, -18);
    EXPECT_EQ(faded->fade, 0.07);
    for (const char* name : {"faded", "Warm Film", "Mono ", "", "none", "/looks/Mono"})
        EXPECT_EQ(GradeRecipe::forLook(name), nullptr) << name;

    EXPECT_EQ(GradeRecipe::forLook("Golden hour")->custom, &goldenHourPixelFunction);
    EXPECT_EQ(GradeRecipe::forLook("Film print")->custom, &filmPrintPixelFunction);
    EXPECT_EQ(GradeRecipe::forLook("Pastel")->custom, &pastelPixelFunction);
    EXPECT_EQ(GradeRecipe::forLook("Bleach bypass")->custom, &bleachBypassPixelFunction);
}

TEST(GradeRecipe, TransformsOneColourStepByStep) {
    struct Case {
        const char* what;
        GradeRecipe recipe;
        RGB in;
        RGB out;
    };
    // Contrast 50 gives the factor 1 + 0.6 * 50 / 50 = 1.6, so 0.2 becomes (0.2 - 0.5) * 1.6 + 0.5
    // = 0.02. Doubling the saturation doubles the distance from the luma: for 0.6, 0.4, 0.4 the
    // luma is 0.44252, so red goes to 0.44252 + 2 * 0.15748 = 0.75748.
    const Case cases[] = {
        {"nothing", {}, {0.2, 0.3, 0.4}, {0.2, 0.3, 0.4}},
        {"one stop up, not clamped", {.exposure = 1}, {0.2, 0.3, 0.6}, {0.4, 0.6, 1.2}},
        {"warmer", {.temperature = 50}, {0.2, 0.3, 0.4}, {0.32, 0.3, 0.28}},
        {"toward magenta", {.tint = 50}, {0.2, 0.3, 0.4}, {0.2, 0.2, 0.4}},
        {"contrast around 0.5", {.contrast = 50}, {0.2, 0.5, 0.9}, {0.02, 0.5, 1.14}},
        {"fade toward white", {.fade = 0.5}, {0.2, 0.5, 0}, {0.6, 0.75, 0.5}},
        {"lift every tone", {.lift = {0.1, 0, -0.1}}, {0.5, 0.5, 0.5}, {0.6, 0.5, 0.4}},
        {"shadows act on black", {.shadows = {0.1, 0, 0}, .highlights = {0, 0, 0.1}}, {0, 0, 0}, {0.1, 0, 0}},
        {"highlights act on white", {.shadows = {0.1, 0, 0}, .highlights = {0, 0, -0.1}}, {1, 1, 1}, {1, 1, 0.9}},
        {"midtones act on middle grey", {.midtones = {0, 0.1, 0}}, {0.5, 0.5, 0.5}, {0.5, 0.6, 0.5}},
        {"no saturation leaves the luma", {.saturation = -100}, {1, 0, 0}, {0.2126, 0.2126, 0.2126}},
        {"double saturation", {.saturation = 100}, {0.6, 0.4, 0.4}, {0.75748, 0.35748, 0.35748}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(c.recipe.apply(c.in), c.out, 1e-4);
    }
}

TEST(GradeRecipe, MonoTurnsEveryColourGreyAfterItsContrast) {
    const GradeRecipe& mono = *GradeRecipe::forLook("Mono");
    const double k = 1 + 0.6 * 14 / 50;
    for (const RGB& c : {RGB{0.9, 0.1, 0.3}, RGB{0, 0, 1}, RGB{0.5, 0.5, 0.5}, RGB{1, 1, 0}}) {
        // Contrast is linear around 0.5 and the luma weights sum to 1, so applying it to the luma
        // gives the same grey as applying it to the channels first. For contrast 14 the factor is
        // 1.168.
        const double grey = (luma(c) - 0.5) * k + 0.5;
        expectNear(mono.apply(c), {grey, grey, grey}, 1e-12);
    }
}

TEST(LookFunctions, FilmPrintMatchesItsReference) {
    // Neutral grey comes out slightly warm, 0.6021 red against 0.5938 blue, so this look tints
    // greys as well as bending tones.
    const std::pair<RGB, RGB> cases[] = {
        {{0.8, 0.55, 0.42}, {0.8603, 0.6593, 0.5182}}, {{0.7, 0.1, 0.12}, {0.6969, 0.1364, 0.1386}},
        {{0.2, 0.5, 0.25}, {0.3269, 0.5724, 0.336}},   {{0.5, 0.5, 0.5}, {0.6021, 0.5987, 0.5938}},
        {{0.1, 0.12, 0.2}, {0.1167, 0.1203, 0.1584}},  {{0.95, 0.93, 0.9}, {0.935, 0.98, 0.9546}},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(::testing::Message() << in[0] << ", " << in[1] << ", " << in[2]);
        expectNear(filmPrintPixelFunction(in), out, 0.002);
    }
}

TEST(LookFunctions, CustomLooksStayInRangeForAnyInput) {
    struct Look {
        RGB (*function)(const RGB&);
        double low;
    };
    // Film print has a raised floor of 0.035, whereas the other looks may go down to 0.
    for (const Look look : {Look{goldenHourPixelFunction, 0}, Look{filmPrintPixelFunction, 0.035},
                            Look{pastelPixelFunction, 0}, Look{bleachBypassPixelFunction, 0}}) {
        // Inputs run from -0.5 to 2, so the limits must come from the functions themselves and not
        // from their callers.
        for (double r : {-0.5, 0.0, 0.3, 0.7, 1.0, 1.5})
            for (double g : {-0.5, 0.0, 0.5, 1.0, 2.0})
                for (double b : {0.0, 0.25, 0.9, 1.0})
                    for (double v : look.function({r, g, b})) {
                        EXPECT_GE(v, look.low - 1e-12);
                        EXPECT_LE(v, 1 + 1e-12);
                    }
    }
    // Pastel lifts black, bleach bypass drains colour.
    EXPECT_GT(pastelPixelFunction({0, 0, 0})[1], 0.1);
    const RGB red = {0.9, 0.2, 0.2};
    // The red starts at saturation 0.7 / 0.9 = 0.778 and must end below 0.678.
    EXPECT_LT(rgbToHSV(bleachBypassPixelFunction(red)).saturation, rgbToHSV(red).saturation - 0.1);
}

TEST(ColorMath, ConvertsBetweenRGBAndHSV) {
    struct Case {
        RGB rgb;
        HSV hsv;
    };
    // Hue is in degrees, and 0 for greys, which have none. For 1, 0, 0.5 the offset from red is
    // -30, which wraps to 330.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 1}},     {{1, 1, 0}, {60, 1, 1}},        {{0, 1, 0}, {120, 1, 1}},
        {{0, 1, 1}, {180, 1, 1}},   {{0, 0, 1}, {240, 1, 1}},       {{1, 0, 1}, {300, 1, 1}},
        {{1, 0, 0.5}, {330, 1, 1}}, {{0.5, 0.25, 0.25}, {0, 0.5, 0.5}}, {{0.3, 0.3, 0.3}, {0, 0, 0.3}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rgb[0] << ", " << c.rgb[1] << ", " << c.rgb[2]);
        const HSV hsv = rgbToHSV(c.rgb);
        EXPECT_NEAR(hsv.hue, c.hsv.hue, 1e-9);
        EXPECT_NEAR(hsv.saturation, c.hsv.saturation, 1e-9);
        EXPECT_NEAR(hsv.value, c.hsv.value, 1e-9);
        expectNear(hsvToRGB(c.hsv), c.rgb, 1e-9);
    }
    // A spread of at most 1e-6 counts as grey.
    EXPECT_EQ(rgbToHSV({0.5, 0.5000005, 0.5}).hue, 0);
    // Steps of 0.125 and 0.25 are exact in binary, so both loops reach 1 itself.
    for (double r = 0; r <= 1; r += 0.125)
        for (double g = 0; g <= 1; g += 0.25)
            expectNear(hsvToRGB(rgbToHSV({r, g, 0.4})), {r, g, 0.4}, 1e-12);
}

TEST(LookFunctions, HueBandsPushOnlyNearbySaturatedHues) {
    // A band starts with its centre, width, hue shift and saturation factor. The last one is
    // centred on hue 0, which greys report too, so it is their lack of saturation that must keep
    // them unchanged, even with factors of 2.
    const HueBand bands[] = {{28, 22, 4.3723, 1.1754, 1}, {110, 60, -6.7912, 0.8993, 1},
                             {210, 45, -3.0058, 1.0943, 1}, {356, 20, 0, 1.0324, 1.0304}, {0, 30, 10, 2, 2}};
    for (const HueBand& band : bands)
        for (double v : {0.0, 0.2, 0.5, 1.0})
            EXPECT_EQ(applyHueBand({v, v, v}, band), (RGB{v, v, v}));

    // Full strength at the centre for a saturated colour; the band wraps around 0°.
    expectNear(applyHueBand({1, 0, 0}, {0, 30, 10, 1, 1}), hsvToRGB({10, 1, 1}), 1e-12);
    // Hue 350 lies 20 from the centre at 10, across 0. A cosine falloff over the width of 30 gives
    // (1 + cos 120°) / 2 = 0.25, so the factor 0.5 takes only 0.5 * 0.25 off the saturation.
    expectNear(applyHueBand(hsvToRGB({350, 1, 1}), {10, 30, 0, 0.5, 1}), hsvToRGB({350, 1 - 0.5 * 0.25, 1}), 1e-9);
    // Beyond the width nothing changes.
    EXPECT_EQ(applyHueBand({0, 0, 1}, {0, 30, 10, 2, 2}), (RGB{0, 0, 1}));
    // A pale colour is pushed less: strength scales with saturation up to 0.4.
    const RGB pale = hsvToRGB({0, 0.2, 1});
    // Saturation 0.2 is half of 0.4, so half of the 10 degree shift is applied.
    expectNear(applyHueBand(pale, {0, 30, 10, 1, 1}), hsvToRGB({5, 0.2, 1}), 1e-9);
}

}  // namespace
}  // namespace lumivane
