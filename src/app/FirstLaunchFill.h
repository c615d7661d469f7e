#pragma once

class QWidget;

namespace lumivane {

class Preferences;

// On the very first launch (the preference "filledScreenOnFirstLaunch" not yet true), the main window
// (a window named "main…") fills its screen's available area, without the desktop's panels, and the
// preference becomes true; it is never done again. True when the window was filled now. A window without
// a screen is left alone and the fill stays pending.
//
// Thread contract: main thread only.
bool fillScreenOnFirstLaunch(QWidget& window, Preferences& preferences);

}  // namespace lumivane
