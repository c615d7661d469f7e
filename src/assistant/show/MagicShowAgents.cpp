// MagicShow: where every cursor is, what its tag says, and what it opens or carries, frame by frame.
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "assistant/show/MagicShow.h"

namespace lumivane {

namespace {

// Quadratic Bézier from a to b, with e from 0 to 1. The control point c only pulls the path: at e
// = 0.5 the weights are 0.25, 0.5 and 0.25, so the curve passes halfway between c and the midpoint
// of a and b.
QPointF curve(QPointF a, QPointF b, double e, QPointF c) {
    const double u = 1 - e;
    return a * (u * u) + c * (2 * e * u) + b * (e * e);
}

QPointF rotated(QPointF v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x() * c - v.y() * s, v.x() * s + v.y() * c};
}

QPointF midpoint(QPointF a, QPointF b) { return (a + b) / 2; }

}  // namespace

const QStringList& MagicShow::transitionMenuItems() {
    static const QStringList items{QStringLiteral("Dissolve"), QStringLiteral("Dip to Black"), QStringLiteral("Wipe")};
    return items;
}

// Keeps a point 12 from the left, right and bottom edges and 40 from the top. The inner max stops
// the upper bound from falling below the lower one, which std::clamp does not allow; with no
// window every point becomes (12, 40).
QPointF MagicShow::clampedToWindow(QPointF p) const {
    const double w = window_ ? window_->width() : 0;
    const double h = window_ ? window_->height() : 0;
    return {std::clamp(p.x(), 12.0, std::max(12.0, w - 12)), std::clamp(p.y(), 40.0, std::max(40.0, h - 12))};
}

// Bends a flight using nothing random per call: the same ends and agent.angle give the same
// control point on each frame, so the path does not jitter. The first flight (k = 0) turns the
// line by 0.12 to 0.6 radians and goes 45% along it. Later ones step sideways from the midpoint by
// 16% of the distance: from (100, 200) to (300, 200) the control point is (200, 232) or (200,
// 168), before clamping.
QPointF MagicShow::controlPoint(QPointF a, QPointF b, int k, const Agent& agent) const {
    if (k == 0) {
        const double theta = (0.6 + 0.4 * std::sin(3 * agent.angle)) * (agent.angle > std::numbers::pi ? 0.6 : -0.6);
        return clampedToWindow(a + rotated(b - a, theta) * 0.45);
    }
    const double c = std::fmod(agent.angle, 0.7) > 0.35 ? 0.16 : -0.16;
    return clampedToWindow(midpoint(a, b) + QPointF(-(b.y() - a.y()), b.x() - a.x()) * c);
}

// Worked out on the first call and then kept in the slot, so the waiting place stays still even if
// the grab point moves later. It lies 10 to 34 above the grab point and up to 28 to either side.
QPointF MagicShow::hoverPoint(int index, const Agent& agent) {
    Slot& slot = showSlots.at(static_cast<std::size_t>(index));
    if (slot.hover) return *slot.hover;
    const QPointF g = grabRelease(index, false).first;
    slot.hover = QPointF(g.x() + 28 * std::cos(agent.angle), g.y() - 22 + 12 * std::sin(agent.angle));
    return *slot.hover;
}

// Rebuilds every frame from t. agentFrames stays parallel to agents, and paintOverlay relies on
// that when it takes a colour from agents by the frame's index.
void MagicShow::placeAgents(double t) {
    agentFrames.assign(agents.size(), AgentFrame{});
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const Agent& agent = agents[i];
        AgentFrame& frame = agentFrames[i];
        // The empty check also guards slotIndices[k] below, which is read without a bounds check.
        // An agent skipped here keeps a fresh AgentFrame.
        if (agent.slotIndices.empty() || t < agent.birth || t >= agent.gone) continue;
        frame.visible = true;
        // Cubic ease-out over the first 0.12 after birth: halfway through, popIn is already 1 -
        // 0.5^3 = 0.875. A performer with a start set skips the pop and is at full size at once.
        const double popIn = !performer_ || !performer_->start
                                 ? 1 - std::pow(1 - std::min(1.0, (t - agent.birth) / 0.12), 3)
                                 : 1.0;
        const double homeEase = t > agent.home ? MagicEdit::eased((t - agent.home) / 0.42) : 0.0;
        // Work time stops at agent.home. The position below then no longer changes with t, and the
        // way home has a steady starting point.
        const double tc = std::min(t, agent.home);
        // Finds the first slot that has not ended by tc, or stays on the last one. This relies on
        // the agent's slots being in order of time.
        std::size_t k = 0;
        while (k + 1 < agent.slotIndices.size() && showSlots[static_cast<std::size_t>(agent.slotIndices[k])].end <= tc) ++k;
        const int index = agent.slotIndices[k];
        const Slot& slot = showSlots[static_cast<std::size_t>(index)];
        // After an earlier slot the cursor rests 0.03 at that slot's release point before it
        // leaves.
        const double depart = k == 0 ? slot.travelStart : showSlots[static_cast<std::size_t>(agent.slotIndices[k - 1])].end + 0.03;
        const QPointF origin = k == 0 ? spawn : grabRelease(agent.slotIndices[k - 1], true).second;
        const auto label = [&](double p) { return QString::fromStdString(slot.edit.cardLabel(p)); };
        const int kk = static_cast<int>(k);
        QPointF p;
        QString text;
        // Reached only on the agent's last slot, since the loop above passes any earlier slot that
        // has ended. The label lingers for 0.12, then goes.
        if (tc >= slot.end) {
            p = grabRelease(index, true).second;
            if (tc < slot.end + 0.12) text = label(1);
        } else if (tc < depart) {
            p = origin;
        } else {
            // Comes down to travelStart - depart > 0.3: there is time to hover before the edit.
            // With depart at 4.5 and travelStart at 5.0 there is slack. The first slot departs at
            // travelStart itself, so it never hovers.
            const bool slack = slot.start - depart > slot.start - slot.travelStart + 0.3;
            if (slack && tc < slot.start - 0.14) {
                const QPointF h = hoverPoint(index, agent);
                if (tc < depart + 0.3) {
                    p = curve(origin, h, MagicEdit::eased((tc - depart) / 0.3), controlPoint(origin, h, kk, agent));
                } else {
                    // A small drift of up to 3 each way around the hover point. agent.angle shifts
                    // the phase, so agents with different angles do not sway in step.
                    const double phi = 6 * tc + 3 * agent.angle;
                    p = h + QPointF(3 * std::sin(phi), 3 * std::cos(0.8 * phi));
                }
                text = label(1);
            } else if (tc < slot.start) {
                const QPointF g = grabRelease(index, false).first;
                const QPointF from = slack ? hoverPoint(index, agent) : origin;
                // From a hover the last 0.14 is a straight dive, because a control point at the
                // midpoint takes the bend out of the curve.
                const double flightStart = slack ? slot.start - 0.14 : std::max(depart, slot.travelStart);
                // The floor of 0.01 keeps the divisor positive when the flight would start at or
                // after the slot's own start.
                const double u = (tc - flightStart) / std::max(0.01, slot.start - flightStart);
                const QPointF c = slack ? midpoint(from, g) : controlPoint(origin, g, kk, agent);
                p = curve(from, g, MagicEdit::eased(u), c);
                text = label(1);
            } else {
                const auto [g, r] = grabRelease(index, true);
                const double q = slot.end > slot.start ? (tc - slot.start) / (slot.end - slot.start) : 1.0;
                const bool transition = slot.edit.as<MagicEdit::TransitionIn>() != nullptr;
                // A transition holds still until q = 0.3 and has arrived by q = 0.75, which leaves
                // time for the menu to open and light its first item (past 0.6) before it closes
                // at 0.9. Other edits move over the whole slot.
                const double e = transition ? MagicEdit::eased(std::clamp((q - 0.3) / 0.45, 0.0, 1.0)) : MagicEdit::eased(q);
                p = g + (r - g) * e;
                text = label(q);
                frame.pressed = true;
                if (transition && q < 0.9) {
                    frame.menu = true;
                    frame.menuAt = g + QPointF(4, 6);
                    frame.menuAlpha = std::min(1.0, q / 0.15);
                    frame.menuLit = q > 0.6;
                }
                if (const auto* place = slot.edit.as<MagicEdit::Place>(); place && !place->clips.empty()) {
                    const Clip& first = place->clips.front();
                    frame.ghostAsset = first.assetID ? first.assetID : place->asset;
                    const QSizeF from = libraryTileRect(frame.ghostAsset).size();
                    QSizeF to = from;
                    // Without a clip rectangle the ghost keeps its tile size. With a 100x60 tile,
                    // a 400x40 clip and e = 0.5, the target is capped to 260x40 and the ghost is
                    // 180x50, its left edge 54 and its top 25 before the cursor.
                    if (const auto rect = clipRect(first)) to = QSizeF(std::min(rect->width(), 260.0), rect->height());
                    const QSizeF size = from + (to - from) * e;
                    frame.ghost = QRectF(p - QPointF(0.3 * size.width(), 0.5 * size.height()), size);
                }
            }
        }
        // Blends from wherever the work left the cursor back to spawn, bowing out by a control
        // point 120 from the midpoint in the agent's own direction.
        if (homeEase > 0) {
            const QPointF c = clampedToWindow(midpoint(p, spawn) + QPointF(std::cos(agent.angle), std::sin(agent.angle)) * 120);
            p = curve(p, spawn, homeEase, c);
            text.clear();
        }
        // Must come after the text is cleared above, so that a performer going home still shows
        // its name alone.
        if (performer_) text = text.isEmpty() ? performer_->name : performer_->name + QStringLiteral(" \u00B7 ") + text;
        frame.at = p;
        frame.tag = text;
        // Opacity is full once popIn reaches 0.5, and fades over the last part of the way home: at
        // homeEase 0.8 it is 0.2 / 0.4 = 0.5.
        frame.opacity = std::min(1.0, 2 * popIn) * (homeEase > 0.6 ? (1 - homeEase) / 0.4 : 1.0);
        frame.scale = (0.45 + 0.55 * popIn) * (1 - 0.5 * homeEase) * (frame.pressed ? 0.88 : 1.0);
    }
}

}  // namespace lumivane
