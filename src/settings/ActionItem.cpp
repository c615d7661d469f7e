#include "settings/ActionItem.h"

#include <utility>

namespace lumivane {

ActionItem::ActionItem(const QString& title, bool enabled, bool marked, std::function<void()> handler, QObject* parent)
    : QAction(title, parent), handler_(std::move(handler)) {
    setEnabled(enabled);
    if (marked) {
        setCheckable(true);
        setChecked(true);
    }
    connect(this, &QAction::triggered, this, &ActionItem::fire);
}

void ActionItem::fire() {
    if (handler_) handler_();
}

}  // namespace lumivane
