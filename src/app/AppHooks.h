#pragma once

#include <functional>

#include "app/MagicButton.h"
#include "app/PaneFactory.h"
#include "app/QuitDeadline.h"
#include "editor/launch/LaunchHooks.h"

class QEvent;
class QObject;
class QWidget;

namespace lumivane {

class EditorModel;

// The seams of the application shell that later parts of the program fill: each is empty until the part
// that provides it exists, and the shell then does what its comment says. programHooks() (ProgramHooks.cpp)
// is the one place where the program's parts are plugged in.
struct AppHooks {
    // The tool server. When the main window attaches the editor, the server gets it (MCPServer::attach),
    // and when the preference "agentsEnabled" is not false its listener starts on loopback port 47920.
    // Empty: there is no tool server.
    std::function<void(EditorModel&)> attachToolServer;
    std::function<void(int port)> startToolServer;

    // Software updates: started 1 s after launch unless an argument begins with "--"; "Check for
    // Updates…" asks for a check. Empty: nothing happens.
    std::function<void()> startUpdates;
    std::function<void()> checkForUpdates;

    // The settings window, made once on first use and shown by "Settings…". Empty: a placeholder window
    // titled "Settings".
    std::function<QWidget*(EditorModel&)> makeSettingsWindow;

    // The keyboard dispatcher's editor window is the window of this view: the timeline canvas
    // (TimelineCanvas::shared()). Empty: the main window's timeline pane.
    std::function<QWidget*()> timelineCanvas;
    // Whether an agent show is playing (MagicShow::current). Empty: never.
    std::function<bool()> agentShowRunning;
    // Whether the assistant's editor lock (while a request is thought over and while its show plays)
    // holds a key back from its command: every key but those it lets pass, which the keyboard dispatcher
    // then carries out as ever. Empty: never.
    std::function<bool(QObject* receiver, QEvent* event)> magicLocked;

    // The panes other parts provide (library, inspector, timeline panel, export sheet and pill); empty
    // makers give placeholders.
    PaneFactory panes;
    // The assistant button's outside-agent seams: what the runner and the connections report (merged
    // over MagicState's own fields), the connection refresh, stopping every kind of work and the
    // popover. Empty: no outside agent, nothing to refresh, stop clears the local stage, no popover.
    std::function<void(MagicButtonInputs&)> agentInputs;
    // Calls `changed` (on the main thread) whenever what agentInputs reports may have changed, for as
    // long as `context` lives. Empty: never.
    std::function<void(QObject* context, std::function<void()> changed)> watchAgentInputs;
    std::function<void()> refreshConnections;
    std::function<void()> stopMagic;
    std::function<void(QWidget* anchor)> openMagicPopover;
    // Makes the assistant's popover window once the Magic button exists: it follows the session from then
    // on (a note that arrives while it is closed opens it under `anchor`'s button). Empty: no window.
    std::function<void(EditorModel&, std::function<QWidget*()> anchor)> attachMagicPopover;

    // Ends the program's event loops with a status; empty: QCoreApplication::exit. A termination signal
    // ends the program through it once the changes are saved or kept in the recovery file.
    std::function<void(int status)> exit;
    // Once the event loop has ended after a termination signal, the rest of the end may take
    // QuitDeadline::defaultGrace: this waits it out on the deadline's thread, and the process ends with
    // QuitDeadline::abandonedStatus when it returns (see QuitDeadline). Empty: the thread sleeps for it.
    QuitDeadline::Wait signalEndWait;

    // The launch routine's seams (anchors, the curve menu, the checks other parts provide).
    LaunchHooks launch;
};

// The program's hooks, with every part that exists plugged in.
AppHooks programHooks();

}  // namespace lumivane
