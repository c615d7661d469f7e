#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace lumivane {

// The transport bar's arithmetic: the edit points either side of the playhead, the zoom menu's choices
// and what fits in the bar at a width. Pure functions, table-tested.
namespace transport {

struct ZoomChoice {
    const char* label;
    std::optional<double> value;  // none is Fit
};

// "Fit", "25%", "50%", "100%", "200%", in menu order.
const std::vector<ZoomChoice>& zoomChoices();
// The label of the first choice whose value is `zoom`; "Fit" when none is.
QString zoomLabel(std::optional<double> zoom);

// With `times` sorted: the last edit more than half a frame before the playhead, the first more than
// half a frame after it; none when there is none.
std::optional<double> previousEdit(const std::vector<double>& times, double playhead, double fps);
std::optional<double> nextEdit(const std::vector<double>& times, double playhead, double fps);

// The widths of what the transport bar holds, in points: the time field's box, the "/ duration" text,
// the centre group of five controls, and the tools on the right.
struct BarParts {
    int time = 0;
    int duration = 0;
    int centre = 0;
    int loop = 0;
    int meters = 0;
    int zoom = 0;
    int fullScreen = 0;
};

// What the bar shows at a width and where the centre group stands. The lower layer never runs into
// the centre group: at every width it keeps `barSpacing` clear of it.
struct BarPlan {
    bool time = true;
    bool duration = true;
    bool durationUnderTime = false;  // the duration text stands under the time instead of beside it
    bool loop = true;
    bool meters = true;
    bool zoom = true;
    bool fullScreen = true;
    int centreLeft = 0;   // the centre group's left edge
    int timeLeft = 0;     // the time field box's left edge
    int durationLeft = 0;  // the duration text's left edge
    int toolsLeft = 0;    // the first shown tool's left edge (the bar's right padding edge without any)

    friend bool operator==(const BarPlan&, const BarPlan&) = default;
};

constexpr int barPadding = 16;  // on either side
constexpr int barSpacing = 10;  // between neighbours of the lower layer, and kept clear of the centre group
constexpr int timeBoxReach = 7;  // how far the time field's box reaches left of its digits

// The fullest arrangement that fits `width`, tried in this order: the time with the duration beside it
// and every tool, the centre group centred over the whole width; the duration moved under the time; the
// centre group moved off the middle, as little as needed, into the room between the two sides; then,
// one after the other, the meters, the zoom menu, the time (with its duration), the loop toggle and
// the full-screen toggle left out. The time field's box reaches 7 points left of its digits, which
// line up with the padding's edge.
BarPlan planBar(int width, const BarParts& parts);

}  // namespace transport
}  // namespace lumivane
