#include "app/AppHooks.h"

#include "agents/MCPServer.h"
#include "app/LiveShowPerformer.h"
#include "app/MagicPopoverWindow.h"
#include "assistant/MagicState.h"
#include "assistant/show/MagicAnchors.h"
#include "assistant/show/MagicShow.h"
#include "editor/EditorModel.h"
#include "inspector/CurveMenu.h"
#include "settings/Updates.h"
#include "settings/window/AlertUpdateDriver.h"
#include "settings/window/SettingsWindow.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

// Each part of the program that fills a seam of the shell plugs itself in here. Filled: the tool server
// (attachToolServer, startToolServer), the timeline canvas (timelineCanvas), software updates
// (startUpdates, checkForUpdates), the settings window (makeSettingsWindow), the inspector's curve
// menu (launch.curveMenu), the assistant's popover (openMagicPopover; it opens empty until the
// assistant's content lands) and the agent show (agentShowRunning, stopMagic, launch.anchorFrame).
// Still empty: the panes other parts provide (panes), the rest of the assistant's outside-agent seams
// (agentInputs, refreshConnections) and the checks of the switch chain that the import, analysis,
// caption, hand-off, assistant and export parts provide.
AppHooks programHooks() {
    AppHooks hooks;
    hooks.attachToolServer = [](EditorModel& editor) { MCPServer::shared().setModel(&editor); };
    hooks.startToolServer = [](int port) { MCPServer::shared().startListener(static_cast<std::uint16_t>(port)); };
    hooks.timelineCanvas = []() -> QWidget* { return TimelineCanvas::shared(); };
    hooks.startUpdates = [] {
        static AlertUpdateDriver driver;
        Updates::shared().setDriver(&driver);
        Updates::shared().start();
    };
    hooks.checkForUpdates = [] { Updates::shared().checkForUpdates(); };
    hooks.makeSettingsWindow = [](EditorModel&) -> QWidget* { return new SettingsWindow(); };
    hooks.launch.curveMenu = [](FadeCurve chosen, bool rising, std::function<void(FadeCurve)> pick) {
        const CurveMenu::Made made = CurveMenu::makeMenu(chosen, rising, std::move(pick));
        return LaunchHooks::CurveMenu{made.menu, made.marked};
    };
    hooks.openMagicPopover = [](QWidget* anchor) { MagicPopoverWindow::openBelow(anchor); };
    hooks.agentShowRunning = [] { return MagicShow::current() != nullptr; };
    hooks.stopMagic = [] {
        MagicShow::stop();
        // Until the thinking overlay clears the stage as it leaves, the stop clears it here.
        const auto overlayUp = MagicShow::thinkingOverlayUp();
        if (!(overlayUp && overlayUp())) MagicState::shared().setStage(std::nullopt);
    };
    hooks.launch.anchorFrame = [](const QString& key) -> std::optional<QRectF> {
        if (const auto frame = MagicAnchors::frame(key)) return QRectF(*frame);
        return std::nullopt;
    };
    {
        // Outside agents' live tool calls play as a show of their own cursor, from the moment the tool
        // server gets the editor.
        auto attach = std::move(hooks.attachToolServer);
        hooks.attachToolServer = [attach](EditorModel& editor) {
            attach(editor);
            MCPServer::shared().setPerformer(liveShowPerformer(), liveShowStageTaken);
        };
    }
    return hooks;
}

}  // namespace lumivane
