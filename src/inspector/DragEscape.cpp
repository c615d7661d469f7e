#include "inspector/DragEscape.h"

#include <QApplication>
#include <QKeyEvent>

#include <utility>

namespace lumivane {

DragEscape::DragEscape(std::function<void()> cancel) : cancel_(std::move(cancel)) { qApp->installEventFilter(this); }

DragEscape::~DragEscape() {
    if (qApp) qApp->removeEventFilter(this);
}

bool DragEscape::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();  // the key press comes here rather than to a window shortcut
        return true;
    }
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    // The closure may end the drag and with it this watch: copy it first.
    const auto cancel = cancel_;
    if (cancel) cancel();
    return true;
}

}  // namespace lumivane
