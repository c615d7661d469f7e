#include "app/AppHooks.h"

#include "agents/MCPServer.h"
#include "editor/EditorModel.h"
#include "inspector/CurveMenu.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

// Each part of the program that fills a seam of the shell plugs itself in here. Filled: the tool server
// (attachToolServer, startToolServer), the timeline canvas (timelineCanvas), the inspector's curve menu
// (launch.curveMenu). Still empty: software updates (startUpdates, checkForUpdates), the settings window
// (makeSettingsWindow), the panes other parts provide (panes), the assistant's outside-agent seams
// (agentInputs ... openMagicPopover), the agent show (agentShowRunning, launch.anchorFrame) and the checks
// of the switch chain that the import, analysis, caption, hand-off, assistant and export parts provide.
AppHooks programHooks() {
    AppHooks hooks;
    hooks.attachToolServer = [](EditorModel& editor) { MCPServer::shared().setModel(&editor); };
    hooks.startToolServer = [](int port) { MCPServer::shared().startListener(static_cast<std::uint16_t>(port)); };
    hooks.timelineCanvas = []() -> QWidget* { return TimelineCanvas::shared(); };
    hooks.launch.curveMenu = [](FadeCurve chosen, bool rising, std::function<void(FadeCurve)> pick) {
        const CurveMenu::Made made = CurveMenu::makeMenu(chosen, rising, std::move(pick));
        return LaunchHooks::CurveMenu{made.menu, made.marked};
    };
    return hooks;
}

}  // namespace lumivane
