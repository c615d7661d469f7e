#include "platform/color/PackedCube.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace lumivane {
namespace {

// A cube of size 2 whose every entry is `v`.
std::shared_ptr<const std::vector<float>> flatCube(float v) {
    return std::make_shared<const std::vector<float>>(2 * 2 * 2 * 4, v);
}

// Frames may still be composed on worker threads while the process exits (a frame source let go of
// just before): packing cubes then must not touch tables that the exit has already freed.
TEST(PackedCubeTest, PackingWhileTheProcessExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int run = 0; run < 3; ++run)
        EXPECT_EXIT(
            {
                std::thread([] {
                    for (float v = 0;; v = v < 1 ? v + 0.001f : 0) {
                        auto owner = flatCube(v);  // let go of at once: its packing expires
                        PackedCube::of(owner, owner->data(), 2);
                    }
                }).detach();
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                std::exit(0);
            },
            testing::ExitedWithCode(0), "")
            << "run " << run;
}

// Cubes of 64 a side whose owners all stay alive (many graded layers, log footage): before the count
// limit, the packed cubes kept for them stay within the cache's bytes.
TEST(PackedCubeTest, TheCacheKeepsWithinItsBytes) {
    const std::vector<float> rgba(64 * 64 * 64 * 4, 0.5f);
    std::vector<std::shared_ptr<const int>> owners;
    std::size_t packed = 0;
    for (int n = 0; packed < PackedCube::cacheBytes + PackedCube::cacheBytes / 2; ++n) {
        ASSERT_LT(n, 60) << "the count limit would empty it first";
        owners.push_back(std::make_shared<const int>(n));
        const auto cube = PackedCube::of(owners.back(), rgba.data(), 64);
        packed += cube->entries.size() * sizeof(std::uint64_t) + cube->cells.size() * sizeof(PackedCube::Cell);
        EXPECT_LE(PackedCube::cachedBytes(), PackedCube::cacheBytes) << "after " << n + 1 << " cubes";
        EXPECT_EQ(PackedCube::of(owners.back(), rgba.data(), 64), cube) << "the last one is kept";
    }
}

}  // namespace
}  // namespace lumivane
