#pragma once

#include "app/ScreenFit.h"

class QWidget;

namespace lumivane {

class Preferences;

// On the very first launch (the preference "filledScreenOnFirstLaunch" not yet true), the main window
// (a window named "main…") fills its screen's available area, without the desktop's panels, and the
// preference becomes true; it is never done again. The window's frame is what fills the area: when the
// window manager frames the window later, it is filled again then (fitToScreen). True when the window
// was filled now. A window without a screen is left alone and the fill stays pending.
//
// Thread contract: main thread only.
bool fillScreenOnFirstLaunch(QWidget& window, Preferences& preferences, const ScreenSource& screens = {});

}  // namespace lumivane
