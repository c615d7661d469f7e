/*
 * Checks the baking of a colour grade into a 32 × 32 × 32 table of RGBA floats. A grade's look is
 * first resolved by findLook to a built-in recipe, a LUT or nothing, and bakeGradeCube then mixes
 * that look in, applies the grade's own corrections and clamps. The tests compare whole cubes with
 * a formula through largestError, or single entries with numbers worked out by hand. LUTs come
 * from FakeLUTs, so no look has to be read from disk.
 */
#include "model/GradeCube.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numbers>

#include "CubeFileText.h"

namespace lumivane {
namespace {

// A LUT source over LUTs made in the test, which notes every path asked for.
class FakeLUTs final : public LUTSource {
public:
    std::map<std::string, std::shared_ptr<const CubeLUT>> files;
    std::vector<std::string> asked;

    std::shared_ptr<const CubeLUT> cached(const std::string& path) override {
        // Noted before the search, so a path that is not found still shows up in asked.
        asked.push_back(path);
        const auto found = files.find(path);
        return found == files.end() ? nullptr : found->second;
    }
};

// Two points per axis are enough, because inversion is a straight line and interpolating between
// the corners reproduces it.
std::shared_ptr<const CubeLUT> invertingLUT() {
    return std::make_shared<const CubeLUT>(CubeLUT::parse(testing::cubeFileText(2, testing::inverted)).value());
}

// Divides by 31, not 32, so that the first and last entries stand for exactly 0 and 1.
RGB inputOf(int r, int g, int b) { return {r / 31.0, g / 31.0, b / 31.0}; }

// Calls f(r, g, b, colour in the cube) for every entry.
template <class F>
void forEachEntry(const GradeCube& cube, F f) {
    for (int b = 0; b < GradeCube::size; ++b)
        for (int g = 0; g < GradeCube::size; ++g)
            for (int r = 0; r < GradeCube::size; ++r)
                f(r, g, b, cube.colourAt(r, g, b));
}

// The largest difference between the cube and expected(input) over every entry, alpha included.
template <class F>
double largestError(const GradeCube& cube, F expected) {
    double error = 0;
    forEachEntry(cube, [&](int r, int g, int b, const RGB& got) {
        const RGB want = expected(inputOf(r, g, b));
        for (int c = 0; c < 3; ++c)
            error = std::max(error, std::fabs(got[c] - want[c]));
        // Alpha is read from the raw floats because colourAt gives only the three colours.
        error = std::max(error, std::fabs(cube.rgba[GradeCube::entryIndex(r, g, b) * 4 + 3] - 1.0));
    });
    return error;
}

ColorGrade lookGrade(std::string look, double intensity) {
    ColorGrade grade;
    grade.look = std::move(look);
    grade.lookIntensity = intensity;
    return grade;
}

TEST(GradeCube, LaysOutEntriesRedFastestThenGreenThenBlue) {
    EXPECT_EQ(GradeCube::byteCount, 524288u);
    EXPECT_EQ(GradeCube{}.rgba.size() * sizeof(float), GradeCube::byteCount);
    EXPECT_EQ(GradeCube::entryIndex(1, 0, 0), 1u);
    EXPECT_EQ(GradeCube::entryIndex(0, 1, 0), 32u);
    EXPECT_EQ(GradeCube::entryIndex(0, 0, 1), 1024u);
    EXPECT_EQ(GradeCube::entryIndex(31, 31, 31), 32767u);

    // Through the raw floats, so that the layout is checked and not only the accessor.
    FakeLUTs luts;
    // At intensity 0 the look has no effect, so each entry holds its own coordinates and a float
    // in the wrong place shows up as a wrong value. Entry 5, for instance, must have red 5/31.
    const GradeCube cube = bakeGradeCube(lookGrade("Mono", 0), findLook(lookGrade("Mono", 0), luts));
    const auto* floats = static_cast<const float*>(cube.bytes());
    EXPECT_FLOAT_EQ(floats[4 * 5 + 0], 5 / 31.0f);
    EXPECT_FLOAT_EQ(floats[4 * (7 * 32) + 1], 7 / 31.0f);
    EXPECT_FLOAT_EQ(floats[4 * (9 * 1024) + 2], 9 / 31.0f);
    EXPECT_FLOAT_EQ(floats[4 * 32767 + 3], 1.0f);
}

TEST(GradeCube, LookAtIntensityZeroReproducesTheInput) {
    FakeLUTs luts;
    luts.files["/looks/invert.cube"] = invertingLUT();
    for (const char* look : {"Mono", "Film print", "Pastel", "Warm film", "/looks/invert.cube", "/missing.cube"}) {
        // A negative intensity must count as 0; used as a weight, -1 would push colours away from
        // the look.
        for (double intensity : {0.0, -1.0}) {
            const ColorGrade grade = lookGrade(look, intensity);
            // A named look keeps the grade from being an identity even at intensity 0, so the cube
            // checked here comes from a real bake.
            ASSERT_FALSE(grade.isIdentity());
            const GradeCube cube = bakeGradeCube(grade, findLook(grade, luts));
            EXPECT_LT(largestError(cube, [](const RGB& c) { return c; }), 1e-6) << look << " at " << intensity;
        }
    }
}

TEST(GradeCube, MixesTheLookInAtItsIntensity) {
    FakeLUTs luts;
    const GradeRecipe& mono = *GradeRecipe::forLook("Mono");

    // Mono at half strength: the average of the colour and Mono's contrasted grey.
    const ColorGrade half = lookGrade("Mono", 0.5);
    const GradeCube monoCube = bakeGradeCube(half, findLook(half, luts));
    EXPECT_LT(largestError(monoCube,
                           [&](const RGB& c) {
                               const RGB grey = mono.apply(c);
                               // The grey goes into the average unclamped and only the result is
                               // clamped, since Mono's contrast can carry it outside 0 to 1.
                               return clamp01(RGB{(c[0] + grey[0]) / 2, (c[1] + grey[1]) / 2, (c[2] + grey[2]) / 2});
                           }),
              1e-6);

    // A LUT look; an intensity above 1 counts as 1.
    luts.files["/looks/invert.cube"] = invertingLUT();
    for (const auto& [intensity, weight] : {std::pair{1.0, 1.0}, std::pair{7.0, 1.0}, std::pair{0.25, 0.25}}) {
        const ColorGrade grade = lookGrade("/looks/invert.cube", intensity);
        const GradeCube cube = bakeGradeCube(grade, findLook(grade, luts));
        EXPECT_LT(largestError(cube,
                               [w = weight](const RGB& c) {
                                   // The inverse of c is 1 - c, so moving a share w of the way
                                   // there adds (1 - 2c)w: 0.2 at weight 0.25 becomes 0.2 + 0.6 ×
                                   // 0.25 = 0.35.
                                   return RGB{c[0] + (1 - 2 * c[0]) * w, c[1] + (1 - 2 * c[1]) * w,
                                              c[2] + (1 - 2 * c[2]) * w};
                               }),
                  1e-5)
            << intensity;
    }
}

TEST(GradeCube, FindsLooksByNameThenByPath) {
    FakeLUTs luts;
    luts.files["/looks/invert.cube"] = invertingLUT();
    EXPECT_FALSE(findLook(ColorGrade{}, luts).recipe);
    EXPECT_EQ(findLook(lookGrade("Mono", 1), luts).recipe, GradeRecipe::forLook("Mono"));
    EXPECT_TRUE(luts.asked.empty());  // built-in names never reach the file system

    const GradeLook fromFile = findLook(lookGrade("/looks/invert.cube", 1), luts);
    EXPECT_EQ(fromFile.lut, luts.files["/looks/invert.cube"]);
    EXPECT_FALSE(fromFile.recipe);
    // Names are case-sensitive: "mono" is no built-in look, so it is tried as a path, and a miss
    // leaves both recipe and lut empty instead of failing.
    const GradeLook missing = findLook(lookGrade("mono", 1), luts);
    EXPECT_FALSE(missing.recipe);
    EXPECT_FALSE(missing.lut);
    EXPECT_EQ(luts.asked, (std::vector<std::string>{"/looks/invert.cube", "mono"}));
}

// Red lies at 0°, green at 120° and blue at 240°. Each channel gets 0.22 × the point's distance
// from the centre, at most 1, × the cosine of the angle between the point and that hue. At {1, 0}
// this gives red 0.22 and the others 0.22 × cos 120° = -0.11.
TEST(GradeCube, WheelOffsetsPushTowardTheirHue) {
    const double third = 0.22 * std::cos(2 * std::numbers::pi / 3);
    const double sixth = 0.22 * std::cos(std::numbers::pi / 6);
    struct Case {
        WheelPoint point;
        RGB offset;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0, 0}},
        {{1, 0}, {0.22, third, third}},
        {{0.5, 0}, {0.11, third / 2, third / 2}},
        {{3, 0}, {0.22, third, third}},  // full strength from the rim on
        {{0, 1}, {0, sixth, -sixth}},
        {{0, -2}, {0, -sixth, sixth}},
    };
    for (const auto& c : cases) {
        const RGB offset = wheelOffset(c.point);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(offset[i], c.offset[i], 1e-12) << c.point.x << ", " << c.point.y;
    }
}

TEST(GradeCube, AppliesTheGradesOwnCorrectionsAfterTheLookAndClamps) {
    FakeLUTs luts;
    struct Case {
        const char* what;
        ColorGrade grade;
        int r, g, b;  // the entry
        RGB out;
    };
    // The wheel cases also show the clamp. On black, {1, 0} gives 0.22, -0.11, -0.11, and the
    // negatives become 0; on white, {-1, 0} gives 0.78, 1.11, 1.11, and the excess becomes 1. Pure
    // green without saturation leaves 0.7152, green's share of luma. The designated initialisers
    // must follow the member order of ColorGrade.
    const Case cases[] = {
        {"exposure, clamped", {.exposure = 1}, 6, 12, 24, {12 / 31.0, 24 / 31.0, 1}},
        {"no saturation", {.saturation = -100}, 0, 31, 0, {0.7152, 0.7152, 0.7152}},
        {"shadows wheel on black", {.shadows = {1, 0}}, 0, 0, 0, {0.22, 0, 0}},
        {"highlights wheel on white", {.highlights = {-1, 0}}, 31, 31, 31, {0.78, 1, 1}},
        // Mono lifts white to 0.5 × 1.168 + 0.5 = 1.084, unclamped; one stop down halves it.
        {"after the look", {.look = "Mono", .exposure = -1}, 31, 31, 31, {0.542, 0.542, 0.542}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GradeCube cube = bakeGradeCube(c.grade, findLook(c.grade, luts));
        const RGB got = cube.colourAt(c.r, c.g, c.b);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], c.out[i], 1e-6);
    }
}

TEST(GradeCube, BakesTheSameWhateverOrderItsSlicesRun) {
    FakeLUTs luts;
    ColorGrade grade = lookGrade("Film print", 0.8);
    grade.contrast = 10;
    grade.midtones = {0.3, -0.2};
    const GradeCube serial = bakeGradeCube(grade, findLook(grade, luts));

    int calls = 0;
    // The third argument runs the slices, so a caller may choose their order. This one goes from
    // last to first, and exact equality below requires that no slice depends on another having run
    // before it.
    const GradeCube reversed = bakeGradeCube(grade, findLook(grade, luts), [&](int count, const auto& body) {
        calls = count;
        for (int i = count - 1; i >= 0; --i)
            body(i);
    });
    // calls holds the number of slices passed in, not how often the runner was called.
    EXPECT_EQ(calls, GradeCube::size);
    EXPECT_EQ(serial.rgba, reversed.rgba);
}

}  // namespace
}  // namespace lumivane
