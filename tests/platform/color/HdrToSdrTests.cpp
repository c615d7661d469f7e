#include <gtest/gtest.h>

#include <cmath>

#include "platform/color/CubeKernels.h"
#include "platform/color/HdrToSdr.h"
#include "platform/color/KernelChoice.h"
#include "support/HdrPatterns.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Levels = std::array<int, 3>;

HdrToSdr mappingOf(HdrKind kind, double peak = 1000) {
    HdrToSdr mapping;
    mapping.transfer = kind == HdrKind::hlg ? HdrToSdr::Transfer::hlg : HdrToSdr::Transfer::pq;
    mapping.peak = peak;
    return mapping;
}

Levels levels(const std::array<double, 3>& v) {
    Levels out;
    for (int c = 0; c < 3; ++c) out[c] = static_cast<int>(std::lround(v[c] * 255));
    return out;
}

double pqSignal(double nits) { return pqSignalFor(nits); }

TEST(HdrToSdr, CodeValuesGiveTheirBT709Levels) {
    struct Case {
        const char* what;
        HdrKind kind;
        double signal;  // in all three channels
        int level;      // expected in all three channels
    };
    const Case cases[] = {
        {"HLG black", HdrKind::hlg, 0, 0},
        // 75 %: scene light 0.265, 203 cd/m² on a 1,000 cd/m² display: reference white.
        {"HLG reference white (75 %)", HdrKind::hlg, 0.75, 255},
        // 50 %: scene light 1/12, 50.7 cd/m²: (50.7 / 203)^(1/2.4) × 255.
        {"HLG 50 %", HdrKind::hlg, 0.5, 143},
        {"HLG full signal", HdrKind::hlg, 1.0, 255},
        {"PQ black", HdrKind::pq, 0, 0},
        {"PQ at 203 cd/m²", HdrKind::pq, pqSignal(203), 255},
        // (100 / 203)^(1/2.4) × 255 = 189.9
        {"PQ at 100 cd/m²", HdrKind::pq, pqSignal(100), 190},
        // (10 / 203)^(1/2.4) × 255 = 72.7
        {"PQ at 10 cd/m²", HdrKind::pq, pqSignal(10), 73},
        {"PQ at the peak", HdrKind::pq, pqSignal(1000), 255},
    };
    for (const Case& c : cases) {
        const HdrToSdr mapping = mappingOf(c.kind);
        EXPECT_EQ(levels(mapping.toBT709({c.signal, c.signal, c.signal})), (Levels{c.level, c.level, c.level})) << c.what;
        // Through the cube, as pictures take it.
        const float s = static_cast<float>(c.signal);
        std::uint8_t bgra[4];
        CubeKernels::toBGRA(*mapping.cube(), &s, &s, &s, bgra, 1);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(bgra[k], c.level, 1) << c.what << " through the cube";
        EXPECT_EQ(bgra[3], 255);
    }
}

TEST(HdrToSdr, TestPatternColoursComeBackAsTheyWere) {
    for (HdrKind kind : {HdrKind::hlg, HdrKind::pq}) {
        const HdrToSdr mapping = mappingOf(kind);
        for (const auto& colour : patternColours()) {
            const auto signal = hdrSignalOf(kind, colour);
            const Levels exact = levels(mapping.toBT709(signal));
            const float r = static_cast<float>(signal[0]), g = static_cast<float>(signal[1]), b = static_cast<float>(signal[2]);
            std::uint8_t bgra[4];
            CubeKernels::toBGRA(*mapping.cube(), &r, &g, &b, bgra, 1);
            const Levels cubed{bgra[2], bgra[1], bgra[0]};
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(exact[c], colour[c], 2) << (kind == HdrKind::hlg ? "HLG " : "PQ ") << colour[0] << "," << colour[1] << "," << colour[2];
                EXPECT_NEAR(cubed[c], colour[c], 3) << "through the cube";
            }
        }
    }
}

TEST(HdrToSdr, HighlightsKeepTheirHueAndRollOffToWhiteAtThePeak) {
    // Light in BT.2020 that is an orange of BT.709, at reference white ×1.5, ×3 and at the peak.
    auto orange = [](double scale) {
        const double m[9] = {0.6274, 0.3293, 0.0433, 0.0691, 0.9195, 0.0114, 0.0164, 0.0880, 0.8956};
        const double light709[3] = {203 * scale, 101.5 * scale, 20.3 * scale};
        std::array<double, 3> signal{};
        for (int r = 0; r < 3; ++r) {
            const double light = m[r * 3] * light709[0] + m[r * 3 + 1] * light709[1] + m[r * 3 + 2] * light709[2];
            signal[r] = pqSignal(light);
        }
        return signal;
    };
    const HdrToSdr mapping = mappingOf(HdrKind::pq, 1000);
    const Levels at1 = levels(mapping.toBT709(orange(1.0))), at15 = levels(mapping.toBT709(orange(1.5))),
                 at3 = levels(mapping.toBT709(orange(3.0))), atPeak = levels(mapping.toBT709(orange(1000.0 / 203)));
    EXPECT_EQ(at1[0], 255);
    // Channels are not cut one by one (which would make it yellow): the hue stays, saturation goes.
    for (const Levels& l : {at15, at3}) {
        EXPECT_EQ(l[0], 255);
        EXPECT_GT(l[0], l[1]);
        EXPECT_GT(l[1], l[2]);
    }
    EXPECT_LT(at15[1], 220);
    EXPECT_LT(at3[1], 250);
    EXPECT_GE(at3[2], at15[2]) << "brighter is whiter";
    EXPECT_EQ(atPeak, (Levels{255, 255, 255}));
    // The peak comes from the stream: with a 4,000 cd/m² master the same light is further from white.
    const Levels brighterMaster = levels(mappingOf(HdrKind::pq, 4000).toBT709(orange(3.0)));
    EXPECT_LT(brighterMaster[2], at3[2]);
}

TEST(HdrToSdr, ColoursOutsideBT709AreSoftClippedNotCutOrWrapped) {
    const HdrToSdr mapping = mappingOf(HdrKind::hlg);
    // BT.2020's green and blue primaries at half signal, and colours on the way to them.
    for (int primary : {1, 2}) {
        Levels previous{-1, -1, -1};
        for (double share = 0.80; share <= 1.0001; share += 0.02) {
            std::array<double, 3> signal{0.5 * (1 - share), 0.5 * (1 - share), 0.5 * (1 - share)};
            signal[static_cast<std::size_t>(primary)] = 0.5;
            const auto out = mapping.toBT709(signal);
            const Levels l = levels(out);
            for (double v : out) EXPECT_TRUE(v >= 0 && v <= 1);
            EXPECT_EQ(*std::max_element(l.begin(), l.end()), l[static_cast<std::size_t>(primary)]) << share;
            if (previous[0] >= 0) {
                for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(l[c] - previous[c]), 12) << "a step at " << share;
            }
            previous = l;
        }
        // At the primary itself the other channels are small but not cut to nothing.
        EXPECT_GT(std::min({previous[0], previous[1], previous[2]}), 0);
    }
}

TEST(HdrToSdr, PortableAndVectorCubeKernelsAgree) {
    const auto cube = mappingOf(HdrKind::pq, 2000).cube();
    std::vector<float> r, g, b;
    for (int i = 0; i < 203; ++i) {
        r.push_back(static_cast<float>((i * 37 % 101) / 100.0));
        g.push_back(static_cast<float>((i * 11 % 97) / 96.0));
        b.push_back(static_cast<float>(i % 3 == 0 ? -0.1 : (i * 5 % 89) / 80.0));
    }
    std::vector<std::uint8_t> vector(r.size() * 4), portable(r.size() * 4);
    CubeKernels::toBGRA(*cube, r.data(), g.data(), b.data(), vector.data(), static_cast<int>(r.size()));
    KernelChoice::usePortable(true);
    CubeKernels::toBGRA(*cube, r.data(), g.data(), b.data(), portable.data(), static_cast<int>(r.size()));
    KernelChoice::usePortable(false);
    EXPECT_EQ(vector, portable);
}

}  // namespace
}  // namespace lumivane
