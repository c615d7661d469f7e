#pragma once

#include <QWidget>

#include <functional>
#include <map>

#include "agents/AgentApp.h"
#include "agents/MCPToolRegistry.h"
#include "model/Date.h"

class QVBoxLayout;

namespace lumivane {

class AgentConnect;
class AppRow;
class LocalModelRow;
class MCPServer;
class OwnAgentRow;
class Preferences;
class SettingsText;
class ToggleRow;

// The Magic tab: the assistant's two switches ("magicEnabled", "magicShowWork", both missing = on), the
// model on this computer, the outside agent apps with their states, and editing from other apps (the
// tool server's switch, the connect prompt, the server's problem and the apps working now).
//
// The app states are refreshed when the tab shows and whenever the application becomes active. "Try
// Again" repeats the operation that failed (a failed disconnect is retried as a disconnect). "Connect"
// first turns the tool server on when it is off.
class MagicSettings : public QWidget {
    Q_OBJECT

public:
    MagicSettings(MCPServer& server, AgentConnect& connect, Preferences& preferences, QWidget* parent = nullptr);

    // The apps listed: Claude, ChatGPT, and Claude Code unless it is missing.
    std::vector<AgentApp> agentApps() const;
    // The clients seen in the last 60 s, newest first: their names.
    QStringList workingNow() const;
    static QStringList recentClients(const std::map<std::string, MCPClient>& clients, Date now);
    // The clock the working-now list reads (tests set their own).
    std::function<Date()> now = &Date::now;

    AppRow* appRow(AgentApp app) const;
    ToggleRow* enableRow() const { return enable_; }
    ToggleRow* showWorkRow() const { return showWork_; }
    ToggleRow* agentsRow() const { return agents_; }
    OwnAgentRow* ownAgentRow() const { return own_; }
    LocalModelRow* localModelRow() const { return local_; }
    SettingsText* problemText() const { return problem_; }

    void connectApp(AgentApp app);
    void disconnectApp(AgentApp app);
    void retryApp(AgentApp app);
    // Draws the rows of apps and the working-now list again.
    void refreshApps();
    void refreshWorking();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshServer();

    MCPServer& server_;
    AgentConnect& connect_;
    Preferences& preferences_;
    ToggleRow* enable_;
    ToggleRow* showWork_;
    LocalModelRow* local_;
    QVBoxLayout* appsCard_;
    std::map<AgentApp, AppRow*> appRows_;
    std::map<AgentApp, bool> lastWasDisconnect_;
    ToggleRow* agents_;
    OwnAgentRow* own_;
    SettingsText* problem_;
    QWidget* working_;
    QStringList workingNames_;
};

}  // namespace lumivane
