#pragma once

#include <QPointF>
#include <QRectF>

#include "model/Clip.h"

namespace lumivane {

// The part of a clip under a point. The raw values are fixed: the drawing and the agent show's marks use
// them.
//
//   body     0  the rest of the clip                          arrow
//   left     1  left edge band (trims the start)              resize left-right
//   right    2  right edge band (trims the end)               resize left-right
//   fadeIn   3  fade-in handle                                pointing hand
//   fadeOut  4  fade-out handle                               pointing hand
//   gain     5  gain line of an audio clip                    resize up-down
enum class ClipZone { body = 0, left = 1, right = 2, fadeIn = 3, fadeOut = 4, gain = 5 };

// The zones' sizes, in points.
namespace clipzone {
constexpr double fadeMinimumWidth = 36;  // a clip must be wider for fade handles to be hit or drawn
constexpr double fadeBand = 17;          // fade handles are hit in the clip's top 17 points
constexpr double fadeReach = 7;          // ... within 7 points of a handle
constexpr double fadeInset = 6;          // a handle keeps 6 points inside the clip's edges
constexpr double gainReach = 3.5;        // the gain line is hit within 3.5 points
}  // namespace clipzone

// The normalised height of the gain line for a gain in dB: 0.3 at 0 dB, 0.1 at +12 dB, 0.92 at −60 dB
// (0.3 − g / 12 × 0.2 above 0 dB, 0.3 − g / 60 × 0.62 below). The gain line lies at
// rect.top + rect.height × this.
double gainPosition(double gainDB);

// The x of a clip's fade handle in its rectangle: rect.left + fadeIn × pps (or rect.right − fadeOut × pps),
// kept 6 points inside the left edge and then 6 inside the right one (so both sit at right − 6 on a clip
// narrower than 12 points).
double fadeHandleX(const Clip& clip, bool fadeIn, const QRectF& rect, double pps);

// The zone of a point that lies in the clip's rectangle: a fade handle first (only on clips wider than 36
// points with a fade, in their top 17 points, within 7 points of a handle: the nearer one, a tie to the
// fade in; handles less than 8 points apart go to the longer fade, equal fades by the side of the fade-in
// handle), then the edge bands (a quarter of the width, 2 to 7 points; the left one wins), then the gain
// line of an audio clip, else the body.
ClipZone zoneAt(const Clip& clip, const QRectF& rect, QPointF point, double pps);

}  // namespace lumivane
