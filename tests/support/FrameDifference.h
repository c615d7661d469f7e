#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/av/MediaReader.h"

namespace lumivane::testsupport {

// Mean difference of two BGRA pictures of one size, per colour sample (alpha left out); 255, and a failed
// expectation, for pictures of two sizes or without pixels.
inline double meanDifference(const av::VideoFrame& a, const av::VideoFrame& b) {
    EXPECT_TRUE(a.pixels && b.pixels && a.width == b.width && a.height == b.height);
    if (!a.pixels || !b.pixels || a.width != b.width || a.height != b.height) return 255;
    double sum = 0;
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* p = a.pixels->data() + static_cast<std::size_t>(y) * a.bytesPerLine;
        const std::uint8_t* q = b.pixels->data() + static_cast<std::size_t>(y) * b.bytesPerLine;
        for (int x = 0; x < a.width * 4; ++x)
            if (x % 4 != 3) sum += std::abs(p[x] - q[x]);
    }
    return sum / (3.0 * a.width * a.height);
}

// How much a BGRA picture combs, per colour sample (alpha left out): a sample that lies above both the
// samples of the rows either side, or below both, counts the smaller of its two differences from them.
// A progressive picture gives little (only thin lines across it); the two fields of a moving picture woven
// into one give much, at every edge that moved.
inline double combing(const av::VideoFrame& picture) {
    EXPECT_TRUE(picture.pixels && picture.height > 2);
    if (!picture.pixels || picture.height <= 2) return 255;
    double sum = 0;
    for (int y = 1; y + 1 < picture.height; ++y) {
        const std::uint8_t* row = picture.pixels->data() + static_cast<std::size_t>(y) * picture.bytesPerLine;
        const std::uint8_t* above = row - picture.bytesPerLine;
        const std::uint8_t* below = row + picture.bytesPerLine;
        for (int x = 0; x < picture.width * 4; ++x) {
            if (x % 4 == 3) continue;
            const int up = row[x] - above[x], down = row[x] - below[x];
            if ((up > 0 && down > 0) || (up < 0 && down < 0)) sum += std::min(std::abs(up), std::abs(down));
        }
    }
    return sum / (3.0 * picture.width * (picture.height - 2));
}

}  // namespace lumivane::testsupport
