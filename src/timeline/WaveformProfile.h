#pragma once

#include <QPointF>

#include <span>
#include <vector>

namespace lumivane {

// The outline of an audio clip's waveform on the timeline, column by column: what the painter fills, as
// plain numbers so it can be checked without drawing.
//
// Each one-point column at x = origin + c (c from floor(visibleLeft − origin) − 2 to
// ceil(visibleRight − origin) + 2) covers seconds of the levels t0…t1: c × spp … (c + 1) × spp, or with a speed
// ramp the source times interpolated in `rampSamples` (taken every 4 points from visibleLeft − 16). The
// column's value is the root mean square of at most about 33 levels of [t0 × rate, t1 × rate) (peaks are
// halved, as they run higher than RMS levels). Five neighbouring columns are averaged into one point at the
// middle column's x (kept within the visible span), whose height is
// max(min(mean × 2 × amplitude, 1) × height × 0.92, 0.75).
struct WaveformProfile {
    struct Input {
        std::span<const float> levels;  // RMS levels, else peaks (then `halved`)
        bool halved = false;
        double rate = 200;              // levels per second
        double origin = 0;              // the x at which the first level would lie (the body's left with a ramp)
        double spp = 0.01;              // source seconds per point (speed ÷ pps)
        std::vector<double> rampSamples;  // with a ramp: seconds of the levels at visibleLeft − 16 + 4i
        double visibleLeft = 0;
        double visibleRight = 0;
        double amplitude = 1;           // 0 at or below −59.5 dB, else 10^(gain / 20)
        double height = 0;              // of the area the waveform grows in
    };

    // The points (x, bar height) from left to right; fewer than two draws nothing.
    static std::vector<QPointF> points(const Input& input);

    // The column value over level indices [i0, i1) as described above, before halving.
    static double columnLevel(std::span<const float> levels, long long i0, long long i1);
};

}  // namespace lumivane
