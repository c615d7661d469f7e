#include "platform/color/HdrToSdr.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "model/GamutMatrix.h"
#include "platform/dispatch/ConcurrentFor.h"

namespace lumivane {

namespace {

// SMPTE ST 2084 (PQ): signal to cd/m².
double pqToLight(double e) {
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
    constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    const double p = std::pow(std::clamp(e, 0.0, 1.0), 1 / m2);
    return 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
}

// ARIB STD-B67 (HLG): signal to scene light, 0...1.
double hlgToScene(double e) {
    constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
    e = std::clamp(e, 0.0, 1.0);
    return e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
}

// Saturation kept as it is up to this, rolled off above it towards (never reaching) the gamut's edge.
constexpr double saturationKnee = 0.96;

// Out-of-gamut colours towards the grey of their luminance (see the header).
std::array<double, 3> softClip(std::array<double, 3> c) {
    const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    if (!(y > 0)) return {0, 0, 0};
    const double s = 1 - std::min({c[0], c[1], c[2]}) / y;
    if (s <= saturationKnee) return c;
    // Slope 1 at the knee, 1 (the edge) only at infinity.
    const double span = 1 - saturationKnee, x = (s - saturationKnee) / span;
    const double rolled = saturationKnee + span * x / (1 + x);
    for (double& v : c) v = y + (v - y) * (rolled / s);
    return c;
}

// Above reference white: hue and saturation kept at white's level, then rolled off to white by the peak.
std::array<double, 3> rollOff(std::array<double, 3> c, double peak) {
    const double top = std::max({c[0], c[1], c[2]});
    if (top <= 1) return c;
    const double t = std::clamp(std::log(top) / std::log(peak), 0.0, 1.0);
    const double toWhite = t * t * (3 - 2 * t);
    for (double& v : c) v = v / top + (1 - v / top) * toWhite;
    return c;
}

// SMPTE ST 2084 (PQ): cd/m² to signal.
double lightToPq(double nits) {
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
    constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    const double y = std::pow(std::max(nits, 0.0) / 10000, m1);
    return std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
}

double bt1886Signal(double light) { return std::pow(std::clamp(light, 0.0, 1.0), 1 / 2.4); }

}  // namespace

double HdrToSdr::referenceSignal() const { return transfer == Transfer::pq ? lightToPq(referenceWhite) : 0.75; }

std::array<double, 3> HdrToSdr::toBT709(const std::array<double, 3>& signal) const {
    std::array<double, 3> light{};
    if (transfer == Transfer::pq) {
        for (int k = 0; k < 3; ++k) light[k] = pqToLight(signal[k]) / referenceWhite;
    } else {
        std::array<double, 3> scene{};
        for (int k = 0; k < 3; ++k) scene[k] = hlgToScene(signal[k]);
        const double ys = wideGamut ? 0.2627 * scene[0] + 0.6780 * scene[1] + 0.0593 * scene[2]
                                    : 0.2126 * scene[0] + 0.7152 * scene[1] + 0.0722 * scene[2];
        const double gain = ys > 0 ? hlgDisplayPeak * std::pow(ys, 0.2) / referenceWhite : 0;
        for (int k = 0; k < 3; ++k) light[k] = scene[k] * gain;
    }
    if (wideGamut) {
        static const Matrix3 toBT709 = gamutMatrix(Primaries::bt2020, Primaries::bt709);
        light = softClip(applyMatrix(toBT709, light));
    }
    const double peakLight = std::max(peak, referenceWhite * 1.01) / referenceWhite;
    light = rollOff(light, peakLight);
    return {bt1886Signal(light[0]), bt1886Signal(light[1]), bt1886Signal(light[2])};
}

std::shared_ptr<const PackedCube> HdrToSdr::cube() const {
    const double nits = std::round(std::clamp(peak, referenceWhite * 1.01, 10000.0));
    const auto key = std::make_tuple(transfer, wideGamut, nits);
    // Never freed: frames may still be composed on worker threads while the process exits.
    static std::mutex& lock = *new std::mutex;
    static auto& cubes = *new std::map<std::tuple<Transfer, bool, double>, std::shared_ptr<const PackedCube>>;
    std::lock_guard hold(lock);
    if (auto found = cubes.find(key); found != cubes.end()) return found->second;
    HdrToSdr mapping = *this;
    mapping.peak = nits;
    // Reference white's signal is a node on every axis, so that it comes out exact.
    const PackedCube grid = PackedCube::grid(cubeSize, static_cast<float>(mapping.referenceSignal()));
    constexpr int n = cubeSize;
    std::vector<float> rgba(static_cast<std::size_t>(n) * n * n * 4);
    runConcurrently(n, [&](int b) {
        float* entry = rgba.data() + static_cast<std::size_t>(b) * n * n * 4;
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r, entry += 4) {
                const auto out = mapping.toBT709({grid.nodeValue(r), grid.nodeValue(g), grid.nodeValue(b)});
                for (int k = 0; k < 3; ++k) entry[k] = static_cast<float>(out[k]);
                entry[3] = 1;
            }
    });
    auto packed = PackedCube::pack(rgba.data(), grid);
    if (cubes.size() >= 8) cubes.clear();  // streams of many different peaks: keep the memory bounded
    cubes[key] = packed;
    return packed;
}

}  // namespace lumivane
