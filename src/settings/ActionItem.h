#pragma once

#include <QAction>
#include <QString>

#include <functional>

namespace lumivane {

// A menu item that runs its handler when chosen. The handler is owned by the item and goes with it, so
// the menu keeps nothing else alive: whatever the handler needs, it captures. Made disabled, it shows in
// its menu but cannot be chosen; made marked, it carries a check mark.
//
// Thread contract: main thread only.
class ActionItem : public QAction {
    Q_OBJECT

public:
    ActionItem(const QString& title, bool enabled, bool marked, std::function<void()> handler,
               QObject* parent = nullptr);

    // Runs the handler (what choosing the item does).
    void fire();

private:
    std::function<void()> handler_;
};

}  // namespace lumivane
