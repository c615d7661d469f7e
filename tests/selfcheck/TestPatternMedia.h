#pragma once

#include <regex>
#include <string>

#include "support/MediaFixtures.h"

namespace lumivane::testsupport {

// ffmpeg arguments for a test pattern: the format check's six test colours side by side in six equal
// columns, in BT.709 limited range as cameras write them (and tagged so), with a stereo AAC tone.
inline Arguments testPattern(double seconds, int width = 192, int height = 108) {
    static const char* colours[] = {"0x767676", "0xEBEBEB", "0xC82828", "0x28AA3C", "0x283CC8", "0xE0AC69"};
    std::string graph;
    for (int i = 0; i < 6; ++i)
        graph += std::string("color=c=") + colours[i] + ":s=" + std::to_string(width / 6) + "x" +
                 std::to_string(height) + ":r=30:d=" + std::to_string(seconds) + "[c" + std::to_string(i) + "];";
    // The conversion to YUV is made by the scaler named here, with the BT.709 matrix.
    graph += "[c0][c1][c2][c3][c4][c5]hstack=inputs=6,format=gbrp,scale=out_color_matrix=bt709:out_range=tv,"
             "format=yuv420p";
    return joined(lavfiInput(graph), sineInput(44100, seconds), h264Options(),
                  Arguments{"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                            "-color_range", "tv"},
                  aacOptions(2), Arguments{"-shortest"});
}

// The worst difference a format-check frame line reports ("worst off by 3  [...]"); 999 without one.
inline int worstOffIn(const std::string& line) {
    std::smatch m;
    return std::regex_search(line, m, std::regex("worst off by (\\d+)  \\[")) ? std::stoi(m[1]) : 999;
}

}  // namespace lumivane::testsupport
