/*
 * Interpolates by walking from the lowest corner of the colour's cell to the opposite one, an axis
 * at a time, adding four weighted entries; the cube needs at least two entries a side.
 */
#include "platform/color/CubeView.h"

#include <algorithm>

namespace lumivane {

void applyCube(const CubeView& cube, float rgb[3]) {
    // Exact, in floating point: for still pictures and flat colours, one colour at a time.
    const int n = cube.size;
    float p[3];
    int cell[3];
    for (int c = 0; c < 3; ++c) {
        // NaN fails the comparison and becomes 0.
        const float v = rgb[c] > 0 ? std::min(rgb[c], 1.0f) : 0.0f;
        p[c] = v * static_cast<float>(n - 1);
        // A channel at 1 stays in the last cell with fraction 1, so no step leaves the cube.
        cell[c] = std::min(static_cast<int>(p[c]), n - 2);
        p[c] -= static_cast<float>(cell[c]);
    }
    const int stride[3] = {4, 4 * n, 4 * n * n};
    int order[3] = {0, 1, 2};  // channels by falling fraction
    std::sort(order, order + 3, [&](int a, int b) { return p[a] > p[b]; });
    int offset = (cell[2] * n + cell[1]) * n * 4 + cell[0] * 4;
    const float* e = cube.entries;
    float out[3] = {};
    float previous = 1;
    for (int k = 0; k <= 3; ++k) {
        // Fractions 0.7, 0.4 and 0.1 give weights 0.3, 0.3, 0.3 and 0.1, which sum to 1.
        const float weight = previous - (k < 3 ? p[order[k]] : 0.0f);
        for (int c = 0; c < 3; ++c) out[c] += e[offset + c] * weight;
        if (k < 3) {
            previous = p[order[k]];
            offset += stride[order[k]];
        }
    }
    for (int c = 0; c < 3; ++c) rgb[c] = out[c];
}

}  // namespace lumivane
