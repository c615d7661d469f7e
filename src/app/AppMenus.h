#pragma once

#include <QObject>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MenuBuilders.h"
#include "app/MenuItem.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace lumivane {

class EditorModel;
class ShortcutStore;

// The menu bar: File, Edit, View, Clip, Mark and Help, described by the builders (MenuBuilders.h),
// pruned (pruneMenu) and applied to QActions in place. A QAction, once made, is never replaced: a
// refresh sets its title, enabled state, check mark and key; a list that grows (Open Recent) gets new
// actions at its end, and one that shrinks hides the ones left over.
//
// A menu is refreshed on the editor's signals it reads and on every change of the keyboard shortcuts,
// never on a timer (see MenuContext::opening for the entries that follow the playhead), and once more
// as it opens. Since a disabled QAction's key never fires, its enabled state must be current: it is.
//
// Every action is also added to the window, so that the keys fire while the menu bar is hidden (the
// full-screen viewer).
//
// Thread contract: main thread only.
class AppMenus : public QObject {
    Q_OBJECT

public:
    enum class Menu { file, edit, view, clip, mark, help };
    static constexpr std::array<Menu, 6> allMenus{Menu::file, Menu::edit, Menu::view, Menu::clip, Menu::mark, Menu::help};

    // The shell's commands of the File and Help menus.
    struct Shell {
        std::function<void()> showAbout;
        std::function<void()> checkForUpdates;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    AppMenus(QMenuBar& bar, QWidget& window, EditorModel& model, ShortcutStore& keys, Shell shell,
             QObject* parent = nullptr);
    ~AppMenus() override;

    void refresh(Menu menu, bool opening = false);
    void refreshAll();

    QMenu* menu(Menu menu) const;
    // The first visible action named `name` (its command's name: "split", "setIn", "clearRecentProjects"),
    // searched through every menu and submenu; none when there is none.
    QAction* action(const QString& name) const;

    // The menu dump: for each menu "MENU <title>", then for each of its visible entries
    // "MENU    <title> [<key> <modifier mask>] <name>" with " (off)" after a disabled one. The key is the
    // lower-case character (or key name), the mask adds 1048576 for Ctrl, 131072 for Shift, 524288 for
    // Alt and 262144 for Meta, and the name is "-" for an entry without one.
    std::vector<std::string> dumpLines() const;

private:
    // One menu (or submenu) and the actions that show its entries.
    struct Applied {
        QMenu* menu = nullptr;
        std::vector<QAction*> actions;
        std::vector<std::function<void()>> handlers;
        std::vector<std::unique_ptr<Applied>> submenus;  // by entry index; none for other entries
    };

    MenuItems build(Menu menu, bool opening) const;
    void apply(Applied& applied, MenuItems items);
    QAction* actionAt(Applied& applied, std::size_t index, bool submenu);
    MenuContext context(bool opening) const;

    QMenuBar& bar_;
    QWidget& window_;
    EditorModel& model_;
    ShortcutStore& keys_;
    Shell shell_;
    std::array<std::unique_ptr<Applied>, 6> menus_;
};

}  // namespace lumivane
