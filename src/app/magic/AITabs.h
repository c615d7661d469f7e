#pragma once

#include <QIcon>
#include <QWidget>

#include <array>

#include "model/MagicAgentKinds.h"
#include "settings/ChromeButton.h"

namespace lumivane {

class AgentConnect;

// One tab of the strip: its symbol (the local model's, or the agent's logo, dimmed to 0.8 when not
// selected) and title, on a raised rounded fill with a faint ink outline when selected.
class AITab : public ChromeButton {
    Q_OBJECT

public:
    AITab(MagicAgentTab tab, QIcon logo, std::function<void()> action, QWidget* parent = nullptr);
    MagicAgentTab tab() const { return tab_; }
    bool on() const { return on_; }
    void setOn(bool on);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MagicAgentTab tab_;
    QIcon logo_;
    bool on_ = false;
};

// The popover's tab strip: Claude, ChatGPT and Local in that order, equally wide, on a rounded strip of
// the background colour. A press, or Left and Right on a focused tab, hands the tab out through
// `selected`; the owner stores it and hands the selection back.
class AITabs : public QWidget {
    Q_OBJECT

public:
    static constexpr int tabHeight = 26;

    AITabs(AgentConnect* connections, QWidget* parent = nullptr);

    MagicAgentTab selection() const { return selection_; }
    void setSelection(MagicAgentTab tab);
    AITab* button(MagicAgentTab tab) const;
    // Moves the selection one tab to the left (-1) or right (+1), keeping focus on the strip.
    void step(int by);

signals:
    void selected(MagicAgentTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<AITab*, 3> buttons_{};
    MagicAgentTab selection_ = MagicAgentTab::claude;
};

}  // namespace lumivane
