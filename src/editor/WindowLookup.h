#pragma once

#include <QList>

class QWidget;

namespace lumivane {

// Whether the window could be the application's main window: a plain top-level window (not a dialog,
// popup, tool window or tooltip) that is shown.
bool canBecomeMain(const QWidget* window);

// The first window of the list that can become the main window; none when no window qualifies.
QWidget* firstMainWindow(const QList<QWidget*>& windows);

// The main window: the visible window named "main" when there is one, else the first window of the
// application that can become main; none without a QApplication or without such a window.
QWidget* applicationMainWindow();

}  // namespace lumivane
