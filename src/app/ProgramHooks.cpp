#include "app/AppHooks.h"

#include "agents/AgentConnect.h"
#include "agents/MCPServer.h"
#include "app/LiveShowPerformer.h"
#include "app/MagicPopoverWindow.h"
#include "app/magic/MagicPopover.h"
#include "app/launch/AssistantChecks.h"
#include "app/launch/CaptionsCheck.h"
#include "assistant/MagicState.h"
#include "assistant/local/LocalRequest.h"
#include "assistant/show/MagicAnchors.h"
#include "assistant/show/MagicLock.h"
#include "assistant/session/MagicAgent.h"
#include "agents/tools/MCPToolSeams.h"
#include "assistant/show/MagicShow.h"
#include "assistant/show/MagicThinking.h"
#include "editor/EditorModel.h"
#include "inspector/CurveMenu.h"
#include "settings/Updates.h"
#include "settings/window/AlertUpdateDriver.h"
#include "settings/window/SettingsWindow.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

namespace {

// The outside agents' session: the show it plays through, the stop that reaches it, what the Magic
// button reads of it and the refresh of the agent apps' connections. The session is made on first use.
void plugInAgentSession(AppHooks& hooks) {
    MagicShowSeam& show = MagicAgent::programShow();
    show.showPlaying = [] { return MagicShow::current() != nullptr; };
    show.play = [](EditorModel& editor, const MagicPlan& plan, std::function<void()> done) {
        return MagicShow::play(editor, plan, std::move(done));
    };
    show.playAgentPlan = [](EditorModel& editor, const MagicPlan& plan, const QString& agent,
                            std::function<void()> done) { return MagicShow::play(editor, plan, std::move(done), agent); };
    show.framePlan = [](EditorModel& editor, const MagicPlan& plan) { MagicShow::framePlanOnTimeline(editor, plan); };
    show.beginThinking = [](EditorModel& editor, const QString& label, const QColor& color) {
        MagicThinking::begin(editor, label, color);
    };
    show.thinkingShown = [] { return MagicThinking::current() != nullptr; };
    show.handOverThinking = [] {
        if (MagicThinking* overlay = MagicThinking::current()) overlay->handOver();
    };
    show.fadeOutThinking = [] {
        if (MagicThinking* overlay = MagicThinking::current()) overlay->leave();
    };
    show.startMagicRun = [](EditorModel& editor, const LocalRecipe& recipe,
                            std::function<void(const QString& text, bool changed)> completion) {
        MagicShow::startMagicRun(editor, recipe, std::move(completion));
    };
    show.runGeneration = [] { return MagicShow::runGeneration(); };
    show.showGhosts = [](const Project& finalProject) {
        if (MagicThinking* overlay = MagicThinking::current()) overlay->showGhosts(finalProject);
    };
    show.ghostWait = [] {
        const MagicThinking* overlay = MagicThinking::current();
        return overlay ? overlay->ghostWait() : 0.0;
    };
    MagicShow::stopAgentRunner() = [] { MagicAgent::shared().stop(); };
    hooks.agentInputs = [](MagicButtonInputs& inputs) {
        const MagicAgent& session = MagicAgent::shared();
        inputs.agentRunning = session.running();
        if (session.agent())
            inputs.agent = *session.agent() == MagicAgentKind::claude ? MagicButtonInputs::Agent::claude
                                                                      : MagicButtonInputs::Agent::chatgpt;
        inputs.agentStatus = session.status();
        inputs.ready = session.ready();
        if (const MagicShow* playing = MagicShow::current(); playing && !playing->worker().isEmpty())
            inputs.showWorker = playing->worker();
    };
    hooks.watchAgentInputs = [](QObject* context, std::function<void()> changed) {
        MagicAgent& session = MagicAgent::shared();
        for (auto signal : {&MagicAgent::runningChanged, &MagicAgent::agentChanged, &MagicAgent::statusChanged,
                            &MagicAgent::readyChanged})
            QObject::connect(&session, signal, context, changed);
    };
    hooks.refreshConnections = [] { AgentConnect::shared().refresh(); };
    // When the tool server comes up on another port than Claude Code was registered with, the
    // registration follows it; queued, so that the port file the server writes after the signal is read.
    QObject::connect(
        &MCPServer::shared(), &MCPServer::runningChanged, &AgentConnect::shared(),
        [] { AgentConnect::shared().followServer(); }, Qt::QueuedConnection);
    // The popover's Local tab: the on-device request runs through the same show seam.
    MagicPopover::localRequestHook() = [](const QString& request, const std::vector<MagicMention::Picked>& picks,
                                          EditorModel& editor) {
        startLocalRequest(request, editor, picks);
    };
}

// The tool server's side of the thinking overlay: an agent's calls on its draft aim the scans, move the
// stage and draw ghosts, while an overlay is up. "auto_edit" starts the on-device run with every
// setting unchanged and learns whether it started from the assistant's busy state, and else why not.
void plugInThinking() {
    MCPToolSeams::shared().startMagicRun = [](EditorModel& editor) -> std::optional<std::string> {
        const LocalRecipe recipe = LocalRecipe::unchanged();
        MagicShow::startMagicRun(editor, recipe, {});
        if (MagicState::shared().busy()) return std::nullopt;
        return MagicShow::whyNoRun(editor, recipe).value_or(QStringLiteral("Try again in a moment.")).toStdString();
    };
    MCPServer& server = MCPServer::shared();
    QObject::connect(&server, &MCPServer::draftScan, &server, [](const QString& tool, const QString& asset) {
        MagicThinking* overlay = MagicThinking::current();
        if (!overlay) return;
        if (tool == QLatin1String("look_at_media") || tool == QLatin1String("analyze_media")) {
            if (const auto id = Uuid::parse(asset.toStdString())) overlay->focus(*id);
        } else if (tool == QLatin1String("get_frame")) {
            overlay->advanceStage(MagicThinking::Stage::thinking);
        } else {
            overlay->refreshLibraryTargets();
        }
    });
    QObject::connect(&server, &MCPServer::draftChanged, &server, [](const Project& project) {
        if (MagicThinking* overlay = MagicThinking::current()) overlay->showGhosts(project);
    });
}

}  // namespace

// Each part of the program that fills a seam of the shell plugs itself in here. Filled: the tool server
// (attachToolServer, startToolServer), the timeline canvas (timelineCanvas), software updates
// (startUpdates, checkForUpdates), the settings window (makeSettingsWindow), the inspector's curve
// menu (launch.curveMenu), the assistant's popover (openMagicPopover, attachMagicPopover; its Local
// tab sends through MagicPopover::localRequestHook() to the on-device requests), the agent show (agentShowRunning, magicLocked, stopMagic, launch.anchorFrame) and the
// outside agents' session (agentInputs, refreshConnections).
// The switch chain's captions check (launch.captionsTest) and assistant checks (launch.magic … magicAI).
// Still empty: the panes other parts provide (panes).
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
    // The Magic button's press: the window follows the session's asking and note.
    hooks.openMagicPopover = [](QWidget*) { MagicPopoverWindow::open(MagicAgent::shared()); };
    hooks.attachMagicPopover = [](EditorModel& editor, std::function<QWidget*()> anchor) {
        MagicPopoverWindow::attach(editor, std::move(anchor));
    };
    hooks.agentShowRunning = [] { return MagicShow::current() != nullptr; };
    hooks.magicLocked = [](QObject* receiver, QEvent* event) {
        const std::optional<MagicLock::Verdict> verdict = MagicLockFilter::verdict(receiver, event);
        return verdict && *verdict != MagicLock::Verdict::pass;
    };
    hooks.stopMagic = [] {
        MagicShow::stop();
        // A thinking overlay clears the stage when it has faded; without one the stop clears it here.
        const auto overlayUp = MagicShow::thinkingOverlayUp();
        if (!(overlayUp && overlayUp())) MagicState::shared().setStage(std::nullopt);
    };
    hooks.launch.anchorFrame = [](const QString& key) -> std::optional<QRectF> {
        if (const auto frame = MagicAnchors::frame(key)) return QRectF(*frame);
        return std::nullopt;
    };
    // The switch chain's captions check (19), which edits through the tool server.
    hooks.launch.captionsTest = captionsCheck;
    // The assistant's checks (21–25): the shared session, Local's requests and the outside agents' runs.
    plugInAssistantChecks(hooks.launch);
    plugInAgentSession(hooks);
    {
        // Outside agents' live tool calls play as a show of their own cursor, from the moment the tool
        // server gets the editor.
        auto attach = std::move(hooks.attachToolServer);
        hooks.attachToolServer = [attach](EditorModel& editor) {
            attach(editor);
            static const bool thinking = (plugInThinking(), true);
            static_cast<void>(thinking);
            MCPServer::shared().setPerformer(liveShowPerformer(), liveShowStageTaken);
        };
    }
    return hooks;
}

}  // namespace lumivane
