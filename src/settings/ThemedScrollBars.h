#pragma once

class QAbstractScrollArea;

namespace lumivane {

// Gives the area's scroll bars the look of the theme in force now: no arrows, no groove, a slim rounded
// handle of ink, stronger while the pointer is on it. Whatever palette Qt itself holds, the bars follow
// the theme; views that are rebuilt on a theme change call it as they are made.
//
// Thread contract: main thread only.
void themeScrollBars(QAbstractScrollArea& area);

}  // namespace lumivane
