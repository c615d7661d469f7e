#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "settings/ShortcutAction.h"

namespace lumivane {

// One entry of a menu as the menu builders describe it: a plain value made anew from the current state
// every time a menu is refreshed, and applied to the menu's existing QActions in place.
//
//   button    title, action, optional key, enabled
//   toggle    title bound to a Bool: checked shows the value, choosing it runs the action (which flips it)
//   submenu   title and entries (Open Recent)
//   divider   a separator
//
// The key is the shortcut store's menu key equivalent of `shortcut` when one is named, else `fixedKey`.
// `name` is the command's name ("split"), shown by the menu dump; empty for none.
struct MenuItem {
    enum class Kind { button, toggle, submenu, divider };

    Kind kind = Kind::button;
    QString title;
    QString name;
    std::optional<ShortcutAction> shortcut;
    std::optional<QKeySequence> fixedKey;
    bool enabled = true;
    bool checked = false;
    std::function<void()> action;
    std::vector<MenuItem> items;

    static MenuItem divider() {
        MenuItem item;
        item.kind = Kind::divider;
        return item;
    }
    bool isDivider() const { return kind == Kind::divider; }
};

using MenuItems = std::vector<MenuItem>;

}  // namespace lumivane
