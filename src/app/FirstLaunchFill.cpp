#include "app/FirstLaunchFill.h"

#include <QWidget>

#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace {

constexpr const char* filledKey = "filledScreenOnFirstLaunch";

}  // namespace

bool fillScreenOnFirstLaunch(QWidget& window, Preferences& preferences, const ScreenSource& screens) {
    if (preferences.boolValue(filledKey).value_or(false)) return false;
    if (!window.objectName().startsWith(QLatin1String("main"))) return false;
    // The frame fills the area, once the window manager's frame is known too.
    if (!fitToScreen(window, ScreenFitMode::fill, screens)) return false;
    preferences.set(filledKey, true);
    return true;
}

}  // namespace lumivane
