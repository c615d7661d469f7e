#pragma once

#include <QPointF>
#include <QRectF>

#include <string>

#include "editor/launch/LaunchTask.h"

namespace lumivane {

class LaunchRoutine;

// The panel and menu checks of the switch chain (places 9, 10, 12, 14, 15, 26 and 28; LaunchRoutine
// gives the order). Each reads its own switch and does nothing without it. Only the time-display check
// writes report lines.
//
//   9 "--show-export"        the export sheet is asked for (showExport), no wait
//  10 "--show-agents"        the agents panel is asked for (showAgents), no wait
//  12 "--switch-theme" name  for "auto", "dark", "grey", "amber" or "light" (exactly): 2 s, then that
//                            theme; any other name is passed over without a wait
//  14 "--media-menu" place   when the library list's anchor is on screen and a main window exists:
//                            2 s, then a right click on the list ("header": 60 in from its left edge
//                            and 22 above its top edge; anything else: its middle, 30 above its bottom
//                            edge), delivered from the event loop while the chain goes on
//  15 "--toggle-time"        four passes of: 1 s, the playhead, a toggle of the time style, six samples
//                            of the playhead 50 ms apart, and the line
//                            "TOGGLE TIME <style> playhead <p> -> [<samples>]"
//  26 "--curve-menu"         0.5 s, then the inspector's fade-curve menu at (400, 600) on the screen with
//                            "Exponential" marked; the chain goes on when it has closed, and a menu
//                            nobody closes is closed after 10 s (offscreen and under a virtual display
//                            nobody can). Without the inspector's menu the chain goes on after the wait.
//  28 "--viewer-fullscreen"  0.3 s, then the full-screen viewer is toggled; the chain's last step
//
// Thread contract: main thread only.
void showExportCheck(LaunchRoutine& routine);
void showAgentsCheck(LaunchRoutine& routine);
LaunchTask switchThemeCheck(LaunchRoutine& routine);
LaunchTask mediaMenuCheck(LaunchRoutine& routine);
LaunchTask toggleTimeCheck(LaunchRoutine& routine);
LaunchTask curveMenuCheck(LaunchRoutine& routine);
LaunchTask viewerFullScreenCheck(LaunchRoutine& routine);

// Where "--media-menu" clicks, in the window's coordinates (y down), for the list's frame and the place.
QPointF mediaMenuPoint(const QRectF& list, const std::string& place);

}  // namespace lumivane
