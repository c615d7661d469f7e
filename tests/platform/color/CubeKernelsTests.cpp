#include "platform/color/CubeKernels.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/color/KernelChoice.h"

namespace lumivane {
namespace {

// A cube that bends every channel differently, size nodes a side.
std::vector<float> bentCube(int size) {
    std::vector<float> cube(static_cast<std::size_t>(size) * size * size * 4);
    const float last = static_cast<float>(size - 1);
    for (int b = 0; b < size; ++b)
        for (int g = 0; g < size; ++g)
            for (int r = 0; r < size; ++r) {
                float* e = &cube[((static_cast<std::size_t>(b) * size + g) * size + r) * 4];
                e[0] = 0.05f + 0.9f * std::pow(r / last, 0.8f);
                e[1] = 0.5f * g / last + 0.5f * b / last;
                e[2] = std::pow(b / last, 1.3f);
                e[3] = 1;
            }
    return cube;
}

// Wide pixels (premultiplied, a channel as 0...65280): mostly opaque runs, with every channel at its ends
// now and then (the cube's last cells and nodes), and a translucent pixel here and there.
std::vector<std::uint16_t> widePixels(int n, std::mt19937& random) {
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(n) * 4);
    for (int i = 0; i < n; ++i) {
        std::uint16_t* p = &pixels[static_cast<std::size_t>(i) * 4];
        const bool translucent = random() % 23 == 0;
        p[3] = translucent ? static_cast<std::uint16_t>(random() % 65281) : 65280;
        for (int c = 0; c < 3; ++c) {
            const unsigned pick = random() % 16;
            p[c] = static_cast<std::uint16_t>(pick == 0 ? 0 : pick == 1 ? p[3] : random() % (p[3] + 1u));
        }
    }
    return pixels;
}

TEST(CubeKernels, EveryFormGivesThePortablePixels) {
    // Side 32 and 16 take the vector forms' short way for opaque pixels (through the cube's cells,
    // sixteen at a time with AVX2, thirty-two with AVX-512); side 33 doesn't; two cubes in a row never do. Runs of every length up
    // to three of the widest steps leave every kind of remainder.
    std::mt19937 random(7);
    for (int size : {32, 16, 33}) {
        const auto floats = bentCube(size);
        const auto cube = PackedCube::pack(floats.data(), size);
        const PackedCube* cubes[2] = {cube.get(), cube.get()};
        for (int count : {1, 2})
            for (int n = 1; n <= 96; ++n) {
                const auto pixels = widePixels(n, random);
                KernelChoice::limitTo(KernelChoice::Form::portable);
                auto portable = pixels;
                CubeKernels::applyCubes(cubes, count, portable.data(), n);
                for (const auto form : {KernelChoice::Form::avx2, KernelChoice::Form::avx512}) {
                    if (form > KernelChoice::best()) continue;
                    KernelChoice::limitTo(form);
                    auto vector = pixels;
                    CubeKernels::applyCubes(cubes, count, vector.data(), n);
                    EXPECT_EQ(vector, portable) << (form == KernelChoice::Form::avx512 ? "AVX-512" : "AVX2")
                                                << ", side " << size << ", " << count << " cubes, " << n << " pixels";
                }
                KernelChoice::limitTo(KernelChoice::Form::avx512);
                EXPECT_NE(portable, pixels);
            }
    }
}

// Opaque pixels, many of them with two or three channels alike or at their ends: the tetrahedra's
// edges and faces, and the grid's far faces.
std::vector<std::uint16_t> opaqueEdgePixels(int n, std::mt19937& random) {
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(n) * 4);
    for (int i = 0; i < n; ++i) {
        std::uint16_t* p = &pixels[static_cast<std::size_t>(i) * 4];
        p[3] = 65280;
        for (int c = 0; c < 3; ++c) {
            const unsigned pick = random() % 8;
            p[c] = static_cast<std::uint16_t>(pick == 0 ? 0 : pick == 1 ? 65280 : random() % 65281);
        }
        switch (random() % 6) {
            case 0: p[1] = p[0]; break;
            case 1: p[2] = p[1] = p[0]; break;
            case 2: p[2] = p[1]; break;
            case 3: p[0] = static_cast<std::uint16_t>(p[2] & 0xff00); break;  // on a node, as 8-bit levels are
            default: break;
        }
    }
    return pixels;
}

TEST(CubeKernels, OpaqueRunsGiveThePortablePixelsOnEveryEvenGrid) {
    // Long opaque runs take the vector forms' way through the cells, several runs at a time, with a
    // translucent pixel now and then sending one run the long way.
    std::mt19937 random(11);
    for (int size : {4, 8, 16, 32, 64}) {
        const auto floats = bentCube(size);
        const auto cube = PackedCube::pack(floats.data(), size);
        const PackedCube* cubes[1] = {cube.get()};
        for (int n : {32 * 8, 32 * 19 + 5}) {
            auto pixels = opaqueEdgePixels(n, random);
            if (n % 2 == 1) pixels[static_cast<std::size_t>(random() % n) * 4 + 3] = 40000;
            KernelChoice::limitTo(KernelChoice::Form::portable);
            auto portable = pixels;
            CubeKernels::applyCubes(cubes, 1, portable.data(), n);
            for (const auto form : {KernelChoice::Form::avx2, KernelChoice::Form::avx512}) {
                if (form > KernelChoice::best()) continue;
                KernelChoice::limitTo(form);
                auto vector = pixels;
                CubeKernels::applyCubes(cubes, 1, vector.data(), n);
                EXPECT_EQ(vector, portable) << (form == KernelChoice::Form::avx512 ? "AVX-512" : "AVX2") << ", side "
                                            << size << ", " << n << " pixels";
            }
            KernelChoice::limitTo(KernelChoice::Form::avx512);
        }
    }
}

TEST(CubeKernels, CellsHoldTheEntriesAroundEachNode) {
    const auto floats = bentCube(16);
    const auto cube = PackedCube::pack(floats.data(), 16);
    if (KernelChoice::best() == KernelChoice::Form::portable) {
        EXPECT_TRUE(cube->cells.empty()) << "only the AVX2 and AVX-512 kernels read them";
        return;
    }
    ASSERT_EQ(cube->cells.size(), cube->entries.size());
    for (int b = 0; b < 15; ++b)
        for (int g = 0; g < 15; ++g)
            for (int r = 0; r < 15; ++r)
                for (int k = 0; k < 8; ++k) {
                    const int at = (b * 16 + g) * 16 + r;
                    const int corner = ((b + (k >> 2)) * 16 + g + (k >> 1 & 1)) * 16 + r + (k & 1);
                    ASSERT_EQ(cube->cells[at].corner[k], cube->entries[corner] << 16) << r << "," << g << "," << b << " corner " << k;
                }
    const auto uneven = PackedCube::pack(bentCube(33).data(), 33);
    EXPECT_TRUE(uneven->cells.empty());
}

}  // namespace
}  // namespace lumivane
