#include "platform/color/GradeCubeCache.h"

#include <thread>

#include <gtest/gtest.h>

#include "model/CubeFileText.h"
#include "platform/TempFolder.h"
#include "platform/color/CubeLUTFiles.h"
#include "platform/dispatch/ConcurrentFor.h"

namespace lumivane {
namespace {

using testsupport::putFile;
using testsupport::TempFolder;

// A cache over its own LUT files whose bakes are counted.
struct CountingCache {
    CubeLUTFiles files;
    int bakes = 0;
    GradeCubeCache cache{files, [this](int count, const std::function<void(int)>& body) {
                             ++bakes;
                             runConcurrently(count, body);
                         }};
};

ColorGrade gradeWithExposure(double exposure) {
    ColorGrade grade;
    grade.exposure = exposure;
    return grade;
}

TEST(GradeCubeCache, BakesNothingForNoGradeOrOneThatChangesNothing) {
    CountingCache c;
    EXPECT_FALSE(c.cache.cubeData(std::nullopt));
    ColorGrade neutral;
    neutral.lookIntensity = 0;
    EXPECT_FALSE(c.cache.cubeData(neutral));
    EXPECT_EQ(c.bakes, 0);

    // A look at intensity 0 is not an identity: it gets a cube, which reproduces its input.
    ColorGrade idle;
    idle.look = "Film print";
    idle.lookIntensity = 0;
    const auto cube = c.cache.cubeData(idle);
    ASSERT_TRUE(cube);
    EXPECT_NEAR(cube->colourAt(3, 20, 31)[1], 20 / 31.0, 1e-6);
}

TEST(GradeCubeCache, BakesEachGradeOnceUntilItHoldsMoreThan200) {
    CountingCache c;
    const auto first = c.cache.cubeData(gradeWithExposure(0.5));
    ASSERT_TRUE(first);
    EXPECT_EQ(c.bakes, 1);
    ColorGrade equal = gradeWithExposure(0.5);
    equal.tint = -0.0;
    EXPECT_EQ(c.cache.cubeData(equal), first);
    EXPECT_EQ(c.bakes, 1);
    EXPECT_EQ(first->rgba, bakeGradeCube(equal, {}).rgba);

    for (int i = 1; i <= 200; ++i)
        c.cache.cubeData(gradeWithExposure(0.5 + i));
    EXPECT_EQ(c.bakes, 201);
    EXPECT_EQ(c.cache.cubeData(gradeWithExposure(0.5)), first);  // 201 held, nothing dropped yet
    EXPECT_EQ(c.bakes, 201);

    c.cache.cubeData(gradeWithExposure(-1));  // the 202nd empties the cache first
    EXPECT_EQ(c.bakes, 202);
    EXPECT_NE(c.cache.cubeData(gradeWithExposure(0.5)), first);
    EXPECT_EQ(c.bakes, 203);
    c.cache.cubeData(gradeWithExposure(-1));
    EXPECT_EQ(c.bakes, 203);
}

TEST(GradeCubeCache, BakesAgainOnceAMissingLUTFileReads) {
    TempFolder folder;
    const std::string path = (folder / "invert.cube").string();
    CountingCache c;
    ColorGrade grade;
    grade.look = path;
    grade.exposure = -1;

    // Without its file the look does nothing and the rest of the grade applies; asking again costs no bake.
    const auto without = c.cache.cubeData(grade);
    ASSERT_TRUE(without);
    EXPECT_EQ(without->rgba, bakeGradeCube(gradeWithExposure(-1), {}).rgba);
    EXPECT_EQ(c.cache.cubeData(grade), without);
    EXPECT_EQ(c.bakes, 1);

    putFile(folder / "invert.cube", testing::cubeFileText(2, testing::inverted));
    const auto with = c.cache.cubeData(grade);
    EXPECT_EQ(c.bakes, 2);
    EXPECT_NEAR(with->colourAt(0, 0, 0)[0], 0.5, 1e-6);
    EXPECT_NEAR(with->colourAt(31, 31, 31)[2], 0, 1e-6);
    EXPECT_EQ(c.cache.cubeData(grade), with);
    EXPECT_EQ(c.bakes, 2);
}

TEST(GradeCubeCache, SharedCacheServesSeveralThreadsWithConcurrentBakes) {
    std::vector<ColorGrade> grades;
    for (const auto& look : builtInLooks()) {
        ColorGrade grade;
        grade.look = std::string(look.name);
        grade.lookIntensity = 0.7;
        grade.contrast = 12;
        grade.shadows = {0.2, -0.4};
        grades.push_back(grade);
    }
    std::vector<std::thread> threads;
    std::vector<std::vector<std::shared_ptr<const GradeCube>>> results(4);
    for (auto& result : results)
        threads.emplace_back([&grades, &result] {
            for (const auto& grade : grades)
                result.push_back(GradeCubeCache::shared().cubeData(grade));
        });
    for (auto& thread : threads)
        thread.join();

    CubeLUTFiles noFiles;
    for (std::size_t i = 0; i < grades.size(); ++i) {
        const auto expected = bakeGradeCube(grades[i], findLook(grades[i], noFiles)).rgba;
        for (const auto& result : results)
            ASSERT_EQ(result[i]->rgba, expected) << grades[i].look.value();
    }
}

}  // namespace
}  // namespace lumivane
