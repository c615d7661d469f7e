#pragma once

#include <QIcon>
#include <QWidget>

#include <optional>

#include "model/MagicAgentKinds.h"

class QPainter;

namespace lumivane {

class AgentConnect;

// An outside agent's logo: the icon its desktop app's entry names (Claude's app for Claude; the Codex,
// then the ChatGPT app for ChatGPT), else a rounded square of our own — #D97757 with a white "asterisk"
// for Claude, #F2F2F0 with a black "circle.dashed" for ChatGPT. `size` by `size` points.
//
// Thread contract: main thread only.
class AppLogo : public QWidget {
    Q_OBJECT

public:
    AppLogo(MagicAgentKind kind, double size, AgentConnect* connections, QWidget* parent = nullptr);

    MagicAgentKind kind() const { return kind_; }
    void setKind(MagicAgentKind kind);
    // Drawn at this opacity (the tab strip dims the logos of tabs not selected).
    void setOpacity(double opacity);
    // Whether the app's own icon is shown (else our square).
    bool showsAppIcon() const { return !icon_.isNull(); }

    QSize sizeHint() const override;

    // The app's icon from its entry's "Icon" (a file, or a name of the icon theme); null when none.
    static QIcon appIcon(MagicAgentKind kind, AgentConnect* connections);
    static void paint(QPainter& painter, const QRectF& box, MagicAgentKind kind, const QIcon& icon);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MagicAgentKind kind_;
    double size_;
    AgentConnect* connections_;
    QIcon icon_;
    double opacity_ = 1;
};

}  // namespace lumivane
