/*
 * Lays out the picture tiles of a clip for its visible part. make picks a tile width and a time
 * step, then takes one of two paths: ramped clips get evenly spaced tiles across the body, others
 * get tiles at multiples of the step in source time. Both paths stop at maximumTiles.
 */
#include "timeline/FilmstripPlan.h"

#include <algorithm>
#include <cmath>

namespace lumivane {

double FilmstripPlan::stepFor(double tileWidth, double speed, double pps) {
    // With 80 point tiles, speed 1 and 100 points per second, q doubles from 1/16 (6.25 points) to
    // 1 (100 points). The upper limit also ends the loop when pps is 0.
    double q = 1.0 / 16;
    while (tileWidth > q / speed * pps && q < 16384) q *= 2;
    return q;
}

double FilmstripPlan::frameTime(double s, bool reversed, const SourceBounds& content) {
    if (reversed) s = content.end - s;
    return content.keep(s);
}

FilmstripPlan FilmstripPlan::make(const Clip& clip, double mediaWidth, double mediaHeight, const SourceBounds& content,
                                  const QRectF& body, const QRectF& visible, double pps) {
    FilmstripPlan plan;
    if (visible.width() <= 0 || mediaHeight < 1) return plan;
    plan.tileWidth = std::max(body.height() * mediaWidth / mediaHeight, minimumTileWidth);
    const double w = plan.tileWidth;
    plan.ramped = clip.hasRamp();
    const double speed = plan.ramped ? std::max(clip.sourceSpan() / std::max(clip.duration, 0.000001), 0.01) : clip.speed;
    plan.step = stepFor(w, speed, pps);
    const double q = plan.step;

    if (plan.ramped) {
        // Starts on a whole tile counted from the body's left edge, so tiles stay put while
        // scrolling: 130 points in with 50 point tiles starts at 100.
        double x = body.left() + std::floor(std::max(visible.left() - body.left(), 0.0) / w) * w;
        const double end = std::min(visible.right(), body.right());
        for (int n = 0; x < end && n < maximumTiles; ++n, x += w) {
            // The last tile's centre can lie past the clip's end, hence the cap.
            const double t = std::min(clip.start + clip.duration, (x + w / 2 - body.left()) / pps + clip.start);
            plan.tiles.push_back({QRectF(x, body.top(), std::max(w - 1, 1.0), body.height()), clip.sourceTime(t)});
        }
        return plan;
    }

    // Rounding down lets the first tile start up to a step left of the visible part, so a partly
    // visible one is still listed.
    const double first = std::floor(((visible.left() - body.left()) / pps * clip.speed + clip.sourceStart) / q);
    const double last = std::ceil(((visible.right() - body.left()) / pps * clip.speed + clip.sourceStart) / q);
    const bool reversed = clip.reversed.value_or(false);
    if (last >= first) plan.tiles.reserve(static_cast<std::size_t>(std::min(last - first + 1, double(maximumTiles))));
    for (double k = first; k <= last && plan.tiles.size() < static_cast<std::size_t>(maximumTiles); ++k) {
        const double s = k * q;
        const QRectF rect(body.left() + (s - clip.sourceStart) / clip.speed * pps, body.top(),
                          std::max(q / clip.speed * pps - 1, 1.0), body.height());
        // A freeze shows one source time in every tile.
        const double time = clip.isFreeze() ? clip.sourceStart : frameTime(s, reversed, content);
        plan.tiles.push_back({rect, time});
    }
    return plan;
}

}  // namespace lumivane
