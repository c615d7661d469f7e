#pragma once

#include <cstdio>
#include <string>

#include "model/ColorMath.h"

namespace lumivane::testing {

// The text of a .cube file of the given size whose entry for the input (r, g, b) / (size − 1) holds
// f(input), in file order (red fastest, then green, then blue).
template <class F>
std::string cubeFileText(int size, F f) {
    std::string text = "TITLE \"test\"\nLUT_3D_SIZE " + std::to_string(size) + "\n";
    char line[96];
    for (int b = 0; b < size; ++b)
        for (int g = 0; g < size; ++g)
            for (int r = 0; r < size; ++r) {
                const double n = size - 1;
                const RGB out = f(RGB{r / n, g / n, b / n});
                std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", out[0], out[1], out[2]);
                text += line;
            }
    return text;
}

inline RGB inverted(const RGB& c) { return {1 - c[0], 1 - c[1], 1 - c[2]}; }

}  // namespace lumivane::testing
