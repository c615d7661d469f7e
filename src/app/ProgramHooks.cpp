#include "app/AppHooks.h"

namespace lumivane {

// Each part of the program that fills a seam of the shell plugs itself in here. Still empty: the tool
// server (attachToolServer, startToolServer), software updates (startUpdates, checkForUpdates), the
// settings window (makeSettingsWindow), the timeline canvas (timelineCanvas), the agent show
// (agentShowRunning, launch.anchorFrame), the inspector's curve menu (launch.curveMenu) and the checks
// of the switch chain that the import, analysis, caption, hand-off, assistant and export parts provide.
AppHooks programHooks() { return AppHooks{}; }

}  // namespace lumivane
