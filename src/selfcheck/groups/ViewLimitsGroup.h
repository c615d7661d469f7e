#pragma once

#include <functional>
#include <string>
#include <utility>

#include "model/Project.h"
#include "selfcheck/SelfTestLog.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class EditorModel;

// The VIEW LIMITS group: the limits of the timeline's zoom and scroll, driven through the editor's own
// viewport commands with values far outside them, and the zoom bar's grip arithmetic (the GRIP cases)
// on the same pass flag. Each failing case writes its "GRIP FAIL" or "VIEW FAIL" line at once; the group
// ends with the one line "VIEW LIMITS OK|FAIL". Every case runs whatever the earlier ones gave.

// The grip arithmetic under test: (part, thumb start, thumb end, delta, bar length, shortest thumb,
// longest thumb, mirror) -> the thumb's new start and end. The timeline's gripDrag unless a check hands
// in another.
using GripFunction = std::function<std::pair<double, double>(int, double, double, double, double, double, double, double)>;

// One grip drag on a 400 px bar with thumbs of 20 to 400 px and mirror 1: it passes when each end lies
// less than 0.01 from the one expected; otherwise "GRIP FAIL <name>: <start> <end>" is written.
// flag becomes flag AND passed, which is returned.
bool checkGripDrag(int part, const std::string& name, bool& flag, double start, double end, double delta,
                   double wantStart, double wantEnd, const SelfTestLineSink& log, const GripFunction& drag);

// The nine drag cases, then the two playhead anchor cases (one "GRIP FAIL playhead anchor" line when
// either fails), all on the flag.
void checkGrips(bool& flag, const SelfTestLineSink& log, const GripFunction& drag);

// The view's limits as they stand, in order, up to the first that fails: clamping again changes nothing
// exactly; at most S = max(30, 1.3 x duration + 10) seconds are visible and the right edge stays within
// them; the scrolls lie in their ranges, the vertical range is not empty; the visible share of the rows'
// canvas lies in (0, 1]; the row height in 30...110. A failure writes "VIEW FAIL <name> pps= x= y= row="
// with the values of that moment, clears the flag and answers false; otherwise the flag is answered.
bool checkViewLimits(const std::string& name, EditorModel& editor, bool& flag, const SelfTestLineSink& log);

// The whole sequence on a new editor holding the project: the initial state, the grips, zooms and
// scrolls past every limit, the row heights, three more video tracks with the rows centred at three
// heights, and six zooms about a playhead at 2 s. Writes the detail lines; returns the pass flag.
bool measureViewLimits(const Project& project, const SelfTestLineSink& log, const GripFunction& drag);

// "VIEW LIMITS OK" or "VIEW LIMITS FAIL".
std::string viewLimitsLine(bool passed);

// Runs the sequence on the run's project, writes the line and records the result. Main thread.
void runViewLimitsGroup(SelfTestRun& run);

}  // namespace lumivane
