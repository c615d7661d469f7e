#pragma once

#include <Qt>

namespace lumivane {

// Whether the focus came from the keyboard (Tab, Shift-Tab, a mnemonic): only then does a control draw
// its focus ring; a click that focuses it does not.
constexpr bool isKeyboardFocus(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

}  // namespace lumivane
