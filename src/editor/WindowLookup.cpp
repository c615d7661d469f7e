/*
 * Finds the application's main window among its top-level widgets, preferring one by object name.
 */
#include "editor/WindowLookup.h"

#include <QApplication>
#include <QWidget>

namespace lumivane {

bool canBecomeMain(const QWidget* window) {
    // Dialogs, popups and tool windows carry the Qt::Window bit too, so the whole type is compared
    // rather than that bit tested.
    return window && window->isWindow() && window->isVisible() && window->windowType() == Qt::Window;
}

QWidget* firstMainWindow(const QList<QWidget*>& windows) {
    for (QWidget* window : windows)
        if (canBecomeMain(window)) return window;
    return nullptr;
}

QWidget* applicationMainWindow() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (canBecomeMain(window) && window->objectName() == QLatin1String("main")) return window;
    return firstMainWindow(windows);
}

}  // namespace lumivane
