/*
 * Works out which part of a clip a point hits. zoneAt tests from the smallest target to the
 * largest and returns at the first hit, so the order of the tests settles overlaps. It takes
 * handle and gain line positions from the two functions above it. Nothing is kept between calls.
 */
#include "timeline/ClipZone.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumivane {

// Both slopes meet at 0.3; +6 dB gives 0.2 and −30 dB gives 0.61. The gain is not clamped here.
double gainPosition(double gainDB) {
    return gainDB >= 0 ? 0.3 - gainDB / 12 * 0.2 : 0.3 - gainDB / 60 * 0.62;
}

double fadeHandleX(const Clip& clip, bool fadeIn, const QRectF& rect, double pps) {
    double x = fadeIn ? rect.left() + clip.fadeIn * pps : rect.right() - clip.fadeOut * pps;
    // Two separate steps, because std::clamp is undefined when the lower bound passes the upper,
    // as on a clip under 12 points wide.
    if (x <= rect.left() + clipzone::fadeInset) x = rect.left() + clipzone::fadeInset;
    if (x > rect.right() - clipzone::fadeInset) x = rect.right() - clipzone::fadeInset;
    return x;
}

ClipZone zoneAt(const Clip& clip, const QRectF& rect, QPointF point, double pps) {
    const double x = point.x();
    const double y = point.y();
    if (rect.width() > clipzone::fadeMinimumWidth && (clip.fadeIn > 0 || clip.fadeOut > 0) &&
        y < rect.top() + clipzone::fadeBand) {
        // A missing fade is infinitely far away, so its handle can't win the comparison below.
        constexpr double far = std::numeric_limits<double>::infinity();
        const double xIn = fadeHandleX(clip, true, rect, pps);
        const double xOut = fadeHandleX(clip, false, rect, pps);
        const double dIn = clip.fadeIn > 0 ? std::abs(x - xIn) : far;
        const double dOut = clip.fadeOut > 0 ? std::abs(x - xOut) : far;
        if (std::min(dIn, dOut) <= clipzone::fadeReach) {
            if (clip.fadeIn > 0 && clip.fadeOut > 0 && std::abs(xIn - xOut) < 8) {
                if (clip.fadeIn > clip.fadeOut) return ClipZone::fadeIn;
                if (clip.fadeIn < clip.fadeOut) return ClipZone::fadeOut;
                return x < xIn ? ClipZone::fadeIn : ClipZone::fadeOut;
            }
            return dOut >= dIn ? ClipZone::fadeIn : ClipZone::fadeOut;
        }
    }
    // A 20 point clip gets bands of 5 points, leaving 10 between them.
    const double edge = std::clamp(rect.width() / 4, 2.0, 7.0);
    if (x - rect.left() <= edge) return ClipZone::left;
    if (rect.right() - x <= edge) return ClipZone::right;
    if (clip.kind == ClipKind::audio &&
        std::abs(y - (rect.top() + rect.height() * gainPosition(clip.gainDB))) <= clipzone::gainReach)
        return ClipZone::gain;
    return ClipZone::body;
}

}  // namespace lumivane
