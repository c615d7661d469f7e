/*
 * Builds each look as a fixed chain of small colour steps, each taking the previous step's result.
 * The steps hold no state, but their order matters: most of them clamp, and each reads the luma or
 * hue that the one before left behind.
 */
#include "model/LookFunctions.h"

#include <algorithm>
#include <numbers>

namespace lumivane {

namespace {

template <class F>
RGB eachChannel(const RGB& c, F f) {
    return {f(c[0]), f(c[1]), f(c[2])};
}

}  // namespace

RGB applyHueBand(const RGB& c, const HueBand& band) {
    HSV hsv = rgbToHSV(c);
    double d = std::fabs(hsv.hue - band.centre);
    // Hues form a circle: 350 and 10 differ by 340 here, which becomes 20.
    if (d > 180)
        d = 360 - d;
    // This also catches a width of 0 before the division below.
    if (d >= band.width)
        return c;
    // A raised cosine falls from 1 at the centre to 0 at the width. Halfway out it is 0.5, and a
    // saturation of 0.2 halves that to 0.25.
    const double w = (std::cos(d / band.width * std::numbers::pi) * 0.5 + 0.5) * std::min(hsv.saturation * 2.5, 1.0);
    // Adding 360 keeps a small negative sum from leaving fmod negative.
    hsv.hue = std::fmod(hsv.hue + band.hueShift * w + 360, 360.0);
    hsv.saturation = clamp01(hsv.saturation * (1 + (band.saturationTarget - 1) * w));
    hsv.value = clamp01(hsv.value * (1 + (band.valueTarget - 1) * w));
    return hsvToRGB(hsv);
}

RGB splitTone(const RGB& c, const RGB& shadows, const RGB& highlights) {
    // Both weights come from the input's luma, so the shadow tint does not alter the highlight
    // weight.
    const double l = clamp01(luma(c));
    const double dark = (1 - l) * (1 - l);
    const double bright = l * l;
    RGB out;
    for (int i = 0; i < 3; ++i)
        out[i] = clamp01(clamp01(c[i] + shadows[i] * dark) + highlights[i] * bright);
    return out;
}

RGB sCurve(const RGB& c, double amount) {
    return eachChannel(c, [amount](double v) {
        const double x = clamp01(v);
        // With amount 0.5 this is smoothstep itself; with 0.42, an input of 0.25 drops to 0.17125.
        return clamp01(x + 2 * amount * (x * x * (3 - 2 * x) - x));
    });
}

RGB saturate(const RGB& c, double k) {
    const double l = luma(c);
    return eachChannel(c, [l, k](double v) { return clamp01(l + (v - l) * k); });
}

RGB goldenHourPixelFunction(const RGB& c) {
    RGB out = splitTone(c, {-0.012, 0, 0.03}, {0.085, 0.04, -0.06});
    out = sCurve(out, 0.08);
    return saturate(out, 1.08);
}

RGB filmPrintPixelFunction(const RGB& c) {
    static constexpr RGB base = {0.126, 0.0872, 0.113};
    RGB out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::pow(clamp01(clamp01(c[i]) + base[i]), 0.9273);
    out = applyHueBand(out, {28, 22, 4.3723, 1.1754, 1});
    out = applyHueBand(out, {110, 60, -6.7912, 0.8993, 1});
    out = applyHueBand(out, {210, 45, -3.0058, 1.0943, 1});
    out = splitTone(out, {-0.2338, -0.1982, -0.2908}, {-0.1016, -0.0275, -0.071});
    out = sCurve(out, 0.1846);
    out = saturate(out, 0.8248);
    // This band reaches across 0, from hue 336 to 16.
    out = applyHueBand(out, {356, 20, 0, 1.0324, 1.0304});
    return eachChannel(out, [](double v) { return v * 0.965 + 0.035; });
}

RGB pastelPixelFunction(const RGB& c) {
    RGB out = eachChannel(c, [](double v) { return std::pow(clamp01(v), 0.8); });
    out = sCurve(out, -0.36);
    out = eachChannel(out, [](double v) { return v * 0.86 + 0.14; });
    out = splitTone(out, {0.03, 0, 0.05}, {0.01, 0, 0.012});
    return saturate(out, 0.8);
}

RGB bleachBypassPixelFunction(const RGB& c) {
    RGB out = saturate(clamp01(c), 0.42);
    out = sCurve(out, 0.42);
    out[0] = clamp01(out[0] - 0.01);
    out[2] = clamp01(out[2] + 0.008);
    return out;
}

}  // namespace lumivane
