#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>

#include "agents/AgentApp.h"
#include "agents/AgentConnect.h"

namespace lumivane {

class PillButton;
class SettingsText;

// One outside agent app on the Magic tab: its icon (half transparent while missing; a raised rounded
// square without one), its name, a detail sentence after its state, and the state's control:
//   missing    "Get <name>" (Claude, ChatGPT): opens the app's download page
//   ready      "Connect" (prominent)
//   waiting    "Cancel" and "Open Claude Again"
//   connected  "Disconnect"
//   working    a spinner
//   failed     the message in the warning colour and "Try Again" (prominent)
class AppRow : public QWidget {
    Q_OBJECT

public:
    // What the row's buttons do; the Magic tab fills them.
    struct Actions {
        std::function<void()> connect;
        std::function<void()> disconnect;
        std::function<void()> retry;
        std::function<void()> stopWaiting;
        std::function<void()> openAgain;
        std::function<void()> download;
    };

    static QColor warningColor() { return QColor(229, 115, 92); }

    AppRow(AgentApp app, AgentConnect::State state, bool claudeStillInstalled, Actions actions, QWidget* parent = nullptr);

    // The detail sentence; `claudeStillInstalled`: the person disconnected Claude while the extension
    // is still in the Claude app.
    static QString detail(AgentApp app, const AgentConnect::State& state, bool claudeStillInstalled);
    // The app's icon from the desktop's icon theme, or a null icon.
    static QIcon agentAppIcon(AgentApp app);

    QStringList buttonTitles() const;
    PillButton* button(const QString& title) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AgentApp app_;
    AgentConnect::State state_;
    QIcon icon_;
    std::vector<PillButton*> buttons_;
};

}  // namespace lumivane
