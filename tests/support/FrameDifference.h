#pragma once

#include <gtest/gtest.h>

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

}  // namespace lumivane::testsupport
