#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/MediaFixtures.h"

namespace lumivane::testsupport {

// High-dynamic-range test material made the way phones record it: BT.2020 primaries, HLG or PQ, SDR
// white at reference white (203 cd/m²), 10-bit Y'CbCr. The colours are worked out here on their own,
// from the published formulas, the other way round from the program's conversion (SDR BT.709 to HDR),
// so that a test of the program's mapping does not lean on its own code.
enum class HdrKind { hlg, pq };

// PQ's inverse EOTF (SMPTE ST 2084): the signal for light of so many cd/m².
inline double pqSignalFor(double nits) {
    const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                 c3 = 2392.0 / 4096 * 32;
    const double y = std::pow(std::max(nits, 0.0) / 10000, m1);
    return std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
}

// 8-bit BT.709 R'G'B' to the HDR signal (R'G'B', 0...1, BT.2020) showing the same colour: BT.1886 to light,
// 203 cd/m² for SDR white, BT.709 to BT.2020 by the matrix of ITU-R BT.2087, then PQ's inverse EOTF, or
// HLG's inverse OOTF (1,000 cd/m² display, gamma 1.2) and OETF.
inline std::array<double, 3> hdrSignalOf(HdrKind kind, std::array<int, 3> sdr) {
    std::array<double, 3> light709{};
    for (int c = 0; c < 3; ++c) light709[c] = std::pow(sdr[c] / 255.0, 2.4) * 203;
    constexpr double m[9] = {0.6274, 0.3293, 0.0433, 0.0691, 0.9195, 0.0114, 0.0164, 0.0880, 0.8956};
    std::array<double, 3> light{};
    for (int r = 0; r < 3; ++r) light[r] = m[r * 3] * light709[0] + m[r * 3 + 1] * light709[1] + m[r * 3 + 2] * light709[2];
    std::array<double, 3> signal{};
    if (kind == HdrKind::pq) {
        for (int c = 0; c < 3; ++c) signal[c] = pqSignalFor(light[c]);
        return signal;
    }
    const double lw = 1000, gamma = 1.2;
    const double yd = 0.2627 * light[0] + 0.6780 * light[1] + 0.0593 * light[2];
    const double a = 0.17883277, b = 1 - 4 * a, c = 0.5 - a * std::log(4 * a);
    for (int k = 0; k < 3; ++k) {
        const double scene = yd > 0 ? light[k] / lw * std::pow(yd / lw, (1 - gamma) / gamma) : 0;
        signal[k] = scene <= 1.0 / 12 ? std::sqrt(3 * std::max(scene, 0.0)) : a * std::log(12 * scene - b) + c;
    }
    return signal;
}

// 10-bit limited-range BT.2020 Y'CbCr codes of an R'G'B' signal.
inline std::array<int, 3> bt2020Codes(const std::array<double, 3>& signal) {
    const double y = 0.2627 * signal[0] + 0.6780 * signal[1] + 0.0593 * signal[2];
    const double cb = (signal[2] - y) / 1.8814, cr = (signal[0] - y) / 1.4746;
    auto code = [](double v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 1023L)); };
    return {code(64 + 876 * y), code(512 + 896 * cb), code(512 + 896 * cr)};
}

// The format check's six test colours, left to right.
inline const std::array<std::array<int, 3>, 6>& patternColours() {
    static const std::array<std::array<int, 3>, 6> colours{
        {{118, 118, 118}, {235, 235, 235}, {200, 40, 40}, {40, 170, 60}, {40, 60, 200}, {224, 172, 105}}};
    return colours;
}

// One raw 10-bit 4:2:0 picture (yuv420p10le) of the six colours in six equal columns, written to `path`.
inline bool writeHdrPatternPicture(const std::filesystem::path& path, HdrKind kind, int width, int height) {
    std::vector<std::uint16_t> luma(static_cast<std::size_t>(width) * height), cb(luma.size() / 4), cr(luma.size() / 4);
    auto codesAt = [&](int x) { return bt2020Codes(hdrSignalOf(kind, patternColours()[static_cast<std::size_t>(x * 6 / width)])); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) luma[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint16_t>(codesAt(x)[0]);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            const auto codes = codesAt(2 * x);
            cb[static_cast<std::size_t>(y) * (width / 2) + x] = static_cast<std::uint16_t>(codes[1]);
            cr[static_cast<std::size_t>(y) * (width / 2) + x] = static_cast<std::uint16_t>(codes[2]);
        }
    std::ofstream out(path, std::ios::binary);
    for (const auto* plane : {&luma, &cb, &cr})
        out.write(reinterpret_cast<const char*>(plane->data()), static_cast<std::streamsize>(plane->size() * 2));
    return static_cast<bool>(out);
}

// ffmpeg arguments for a clip of that picture held for `seconds` at 30 fps with a stereo AAC tone: HEVC
// Main 10, tagged BT.2020 with the kind's transfer; PQ clips carry mastering display metadata of
// 1,000 cd/m².
inline Arguments hdrPatternClip(const std::filesystem::path& picture, HdrKind kind, double seconds, int width,
                                int height) {
    const std::string transfer = kind == HdrKind::hlg ? "arib-std-b67" : "smpte2084";
    std::string x265 = "log-level=error:crf=8:colorprim=bt2020:colormatrix=bt2020nc:range=limited:transfer=" + transfer;
    if (kind == HdrKind::pq)
        x265 += ":hdr10=1:master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1)"
                ":max-cll=1000,400";
    const int frames = static_cast<int>(std::lround(seconds * 30));
    return joined(Arguments{"-f", "rawvideo", "-pix_fmt", "yuv420p10le", "-s",
                            std::to_string(width) + "x" + std::to_string(height), "-r", "30", "-stream_loop",
                            std::to_string(frames - 1), "-i", picture.string()},
                  sineInput(44100, seconds),
                  Arguments{"-frames:v", std::to_string(frames), "-c:v", "libx265", "-preset", "ultrafast",
                            "-pix_fmt", "yuv420p10le", "-x265-params", x265, "-tag:v", "hvc1", "-color_primaries",
                            "bt2020", "-color_trc", transfer, "-colorspace", "bt2020nc", "-color_range", "tv"},
                  aacOptions(2), Arguments{"-shortest"});
}

}  // namespace lumivane::testsupport
