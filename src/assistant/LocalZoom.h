#pragma once

#include <optional>

#include <QString>

#include "assistant/LocalPointedOutcome.h"
#include "assistant/MagicPointers.h"
#include "model/Project.h"
#include "model/ZoomMove.h"

namespace lumivane {

// Giving clips an animated zoom by rule ("push in on this shot", "zoom out of the selected clips at a
// steady pace", "2x zoom", "remove the zoom"), taking it off or changing it. The readers and the planner
// are pure functions of their arguments; the planner changes nothing and hands back a plan with one
// "Zoom" (or "Zoom off") change per clip. Any thread.

// What one change of the plan does to its clip.
struct ZoomSetting {
    Uuid clipID;
    bool remove = false;
    std::optional<double> factor;  // the scale the request names
    ZoomMove::Mode mode = ZoomMove::Mode::zoomIn;
    bool steady = false;  // linear rather than eased movement

    friend bool operator==(const ZoomSetting&, const ZoomSetting&) = default;
};

// Asks for a zoom: "zoom", "push in", "punch in" (or with a hyphen), or "ken burns".
bool isLocalZoomRequest(const QString& request);
// The scale the text names: "2x" or "1.5×" (above 1, at most 10), else "150%" (above 100, at most 1000).
std::optional<double> zoomFactorInRequest(const QString& text);
// The plan that zooms the mentioned or selected clips (else the topmost picture under the playhead) on
// unlocked tracks, and the reply; a refusal is a sentence without a plan.
LocalPointed::Outcome runLocalZoom(const QString& request, const MagicPointers& pointers, const Project& project);
// One change of the plan, on the project as it is when the change is played: a clip that is gone is left
// alone; otherwise its scale (the named factor, else 2 for an unscaled clip, else its own), its offsets
// kept within the enlarged frame, and a zoom move laid out over its length, or the move taken off.
void applyLocalZoom(Project& project, const ZoomSetting& setting);

}  // namespace lumivane
