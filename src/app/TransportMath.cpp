/*
 * Finds the edits beside the playhead, names zoom values and arranges the bar, from plain numbers
 * and without touching a widget. planBar offers `arrange` one plan after another, each giving up a
 * little more, and returns the first that fits. `arrange` works on its own copy of the plan, so a
 * failed try leaves no half-set positions behind.
 */
#include "app/TransportMath.h"

#include <algorithm>

namespace lumivane::transport {

namespace {

// The margin that keeps a playhead resting on an edit from finding that same edit. At 25 fps it is
// 0.02 s: with edits at 0, 2 and 5 and the playhead at 2.01, previous gives 0 and next gives 5.
// Without a positive rate there is no margin.
double halfFrame(double fps) { return fps > 0 ? 0.5 / fps : 0; }

}  // namespace

const std::vector<ZoomChoice>& zoomChoices() {
    static const std::vector<ZoomChoice> choices{
        {"Fit", std::nullopt}, {"25%", 0.25}, {"50%", 0.5}, {"100%", 1.0}, {"200%", 2.0}};
    return choices;
}

QString zoomLabel(std::optional<double> zoom) {
    if (zoom)
        for (const ZoomChoice& choice : zoomChoices())
            if (choice.value && *choice.value == *zoom) return QString::fromLatin1(choice.label);
    return QStringLiteral("Fit");
}

std::optional<double> previousEdit(const std::vector<double>& times, double playhead, double fps) {
    const double limit = playhead - halfFrame(fps);
    for (auto it = times.rbegin(); it != times.rend(); ++it)
        if (*it < limit) return *it;
    return std::nullopt;
}

std::optional<double> nextEdit(const std::vector<double>& times, double playhead, double fps) {
    const double limit = playhead + halfFrame(fps);
    for (double time : times)
        if (time > limit) return time;
    return std::nullopt;
}

namespace {

// The arrangement of one set of shown parts: the centre group centred, or (`slide`) moved as little as
// needed into the room between the sides; none when it does not fit.
std::optional<BarPlan> arrange(int width, const BarParts& parts, BarPlan plan, bool slide) {
    int left = barPadding;  // where the lower layer's left side ends
    // 16 - 7 = 9: the box starts there so that its digits start at 16.
    plan.timeLeft = barPadding - timeBoxReach;
    if (plan.time) {
        const int timeRight = plan.timeLeft + parts.time;
        plan.durationLeft = plan.durationUnderTime ? barPadding : timeRight + barSpacing;
        // With the duration underneath, the wider of the two lines decides where the left side
        // ends.
        left = plan.duration ? std::max(timeRight, plan.durationLeft + parts.duration) : timeRight;
    }
    int right = width - barPadding;  // where the right side begins
    bool first = true;
    for (const auto& [shown, size] : {std::pair{plan.fullScreen, parts.fullScreen}, std::pair{plan.zoom, parts.zoom},
                                      std::pair{plan.meters, parts.meters}, std::pair{plan.loop, parts.loop}}) {
        if (!shown) continue;
        // Counted from the right edge inward; the first shown tool stands against the padding and
        // so takes no gap.
        right -= size + (first ? 0 : barSpacing);
        first = false;
    }
    plan.toolsLeft = right;
    const int lowest = left + barSpacing;
    // For a left side ending at 129, tools from 380 and a centre group of 220 in a width of 560,
    // the left edge may lie from 139 to 150. The middle would be 170, so sliding puts it at 150.
    const int highest = right - barSpacing - parts.centre;
    const int centred = (width - parts.centre) / 2;
    if (centred >= lowest && centred <= highest) {
        plan.centreLeft = centred;
        return plan;
    }
    // std::clamp needs its lower bound not above its upper one, which this test ensures.
    if (!slide || lowest > highest) return std::nullopt;
    plan.centreLeft = std::clamp(centred, lowest, highest);
    return plan;
}

}  // namespace

BarPlan planBar(int width, const BarParts& parts) {
    BarPlan plan;
    if (auto beside = arrange(width, parts, plan, false)) return *beside;
    plan.durationUnderTime = true;
    if (auto under = arrange(width, parts, plan, true)) return *under;
    // Left out one after the other, the least needed first.
    for (bool BarPlan::*part : {&BarPlan::meters, &BarPlan::zoom, &BarPlan::time, &BarPlan::loop, &BarPlan::fullScreen}) {
        // Parts stay out once dropped, so each try shows less than the one before.
        plan.*part = false;
        if (part == &BarPlan::time) plan.duration = false;
        if (auto fewer = arrange(width, parts, plan, true)) return *fewer;
    }
    // Not even the bare centre group keeps its distances: at 220 wide, that is below 272 points.
    // It is centred all the same, and below 220 its left edge turns negative.
    plan.centreLeft = (width - parts.centre) / 2;
    plan.toolsLeft = width - barPadding;
    return plan;
}

}  // namespace lumivane::transport
