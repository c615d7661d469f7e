/*
 * Works out which part of a thumb a position hits and where the thumb's ends go as a grip is
 * dragged, in plain arithmetic without state.
 */
#include "timeline/BarDrag.h"

#include <algorithm>

namespace lumivane {

std::optional<BarZone> barZone(double position, double start, double length) {
    if (position < start - 2 || position > start + length + 2) return std::nullopt;
    // A thumb of 30 has grips of 10 and a body of 10; one of 60 has grips of 14 and a body of 32.
    const double grip = length / 3 < 14 ? length / 3 : 14;
    if (position < start + grip) return BarZone::startGrip;
    if (position > start + length - grip) return BarZone::endGrip;
    return BarZone::body;
}

std::pair<double, double> gripDrag(int part, double start, double end, double translation, double barLength,
                                   double minLength, double maxLength, double mirror) {
    const bool endGrip = part == 2;
    double growth = endGrip ? std::min(barLength - end, translation) : std::min(start, -translation);
    const auto lengthFor = [&](double g) {
        return endGrip ? (end + g) - std::max(start - mirror * g, 0.0)
                       : std::min(end + mirror * g, barLength) - (start - g);
    };
    const auto fits = [&](double g) {
        const double length = lengthFor(g);
        return length >= minLength - 0.0001 && length <= maxLength + 0.0001;
    };
    // Halving takes a growth of 0 as fitting without testing it. With a thumb from 20 to 60, a
    // limit of 50, mirror 0 and the end grip moved by 30, the growth settles at about 10 and the
    // end at 70.
    if (!fits(growth)) {
        double lo = 0;
        double hi = growth;
        for (int i = 0; i < 40; ++i) {
            const double mid = (lo + hi) / 2;
            if (fits(mid)) lo = mid;
            else hi = mid;
        }
        growth = lo;
    }
    if (endGrip) return {std::max(start - mirror * growth, 0.0), end + growth};
    return {start - growth, std::min(end + mirror * growth, barLength)};
}

// For the end grip at 0.25 the factor is 1/3: 30 more on the right brings 10 on the left, a
// quarter of the 40 gained. The range checks keep the divisor at 0.5 or more.
double gripMirror(BarZone part, double f) {
    if (part == BarZone::endGrip && f >= 0 && f <= 0.5) return f / (1 - f);
    if (part == BarZone::startGrip && f >= 0.5 && f <= 1) return (1 - f) / f;
    return 1;
}

}  // namespace lumivane
