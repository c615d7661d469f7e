#pragma once

#include "app/MenuItem.h"

namespace lumivane {

// Tidies one menu's entries, as values:
//   1. entries the program does not support are removed: those named "performClose", "closeAll",
//      "startDictation" or "orderFrontCharacterPalette" (window and text commands some desktops add)
//   2. a divider is put before the first "toggleFullScreen" entry unless it is first or follows one
//   3. dividers at the end, then at the start, are removed
//   4. of two dividers in a row, the later goes
// Only this menu's own entries are looked at, not those of its submenus.
MenuItems pruneMenu(MenuItems items);

}  // namespace lumivane
