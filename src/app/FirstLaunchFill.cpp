#include "app/FirstLaunchFill.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace {

constexpr const char* filledKey = "filledScreenOnFirstLaunch";

}  // namespace

bool fillScreenOnFirstLaunch(QWidget& window, Preferences& preferences) {
    if (preferences.boolValue(filledKey).value_or(false)) return false;
    if (!window.objectName().startsWith(QLatin1String("main"))) return false;
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return false;
    // The frame fills the area; the window's own rectangle is that less the frame's margins.
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                           frame.bottom() - inside.bottom());
    window.setGeometry(area.marginsRemoved(margins));
    preferences.set(filledKey, true);
    return true;
}

}  // namespace lumivane
