#include "timeline/WaveformProfile.h"

#include <algorithm>
#include <cmath>

namespace lumivane {

namespace {

// Toward zero, held within the range a level index can take.
long long truncated(double v) {
    if (std::isnan(v)) return -1;
    return static_cast<long long>(std::clamp(v, -9e18, 9e18));
}

}  // namespace

double WaveformProfile::columnLevel(std::span<const float> levels, long long i0, long long i1) {
    const auto count = static_cast<long long>(levels.size());
    if (i0 >= count || i1 < 0) return 0;
    const long long last = std::min(std::max(i1 - 1, i0), count - 1);
    const long long first = std::max(i0, 0LL);
    if (last < first) return 0;
    const long long step = std::max((last - first) / 32, 1LL);
    double sum = 0;
    long long n = 0;
    for (long long i = first; i <= last; i += step) {
        const double v = levels[static_cast<std::size_t>(i)];
        sum += v * v;
        ++n;
    }
    return std::sqrt(sum / static_cast<double>(n));
}

std::vector<QPointF> WaveformProfile::points(const Input& in) {
    const long long firstColumn = static_cast<long long>(std::floor(in.visibleLeft - in.origin)) - 2;
    const long long lastColumn = static_cast<long long>(std::ceil(in.visibleRight - in.origin)) + 2;
    if (lastColumn < firstColumn) return {};

    const std::vector<double>& samples = in.rampSamples;
    const double sampleOrigin = in.visibleLeft - 16;
    auto rampTime = [&](double x) {
        if (samples.size() == 1) return samples.front();
        const double u = (x - sampleOrigin) / 4;
        const auto last = static_cast<long long>(samples.size()) - 2;
        const long long i = std::min(std::max(static_cast<long long>(u), 0LL), last);
        const auto k = static_cast<std::size_t>(i);
        return samples[k] + (u - static_cast<double>(i)) * (samples[k + 1] - samples[k]);
    };

    thread_local std::vector<double> values;  // kept between calls: a paint asks for thousands
    thread_local std::vector<double> xs;
    values.clear();
    xs.clear();
    for (long long c = firstColumn; c <= lastColumn; ++c) {
        const double x = in.origin + static_cast<double>(c);
        double t0, t1;
        if (!samples.empty()) {
            t0 = rampTime(x);
            t1 = rampTime(x + 1);
        } else {
            t0 = static_cast<double>(c) * in.spp;
            t1 = static_cast<double>(c + 1) * in.spp;
        }
        const long long i0 = truncated(t0 * in.rate);
        const long long i1 = truncated(t1 * in.rate);
        double v = columnLevel(in.levels, i0, i1);
        if (in.halved) v /= 2;
        values.push_back(v);
        xs.push_back(x);
    }

    std::vector<QPointF> points;
    if (values.size() < 5) return points;
    points.reserve(values.size() - 4);
    for (std::size_t j = 0; j + 4 < values.size(); ++j) {
        const double mean = (values[j] + values[j + 1] + values[j + 2] + values[j + 3] + values[j + 4]) / 5;
        const double x = std::clamp(xs[j + 2], in.visibleLeft, in.visibleRight);
        points.emplace_back(x, std::max(std::min(mean * 2 * in.amplitude, 1.0) * in.height * 0.92, 0.75));
    }
    return points;
}

}  // namespace lumivane
