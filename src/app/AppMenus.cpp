#include "app/AppMenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "app/MenuPruning.h"
#include "editor/EditorModel.h"
#include "editor/launch/LaunchReport.h"
#include "settings/ShortcutStore.h"

namespace lumivane {

namespace {

constexpr std::array<const char*, 6> menuTitles{"File", "Edit", "View", "Clip", "Mark", "Help"};

std::size_t indexOf(AppMenus::Menu menu) { return static_cast<std::size_t>(menu); }

// The key of an entry as the dump shows it: the lower-case character, or the key's name.
std::string keyText(const QKeySequence& key) {
    if (key.isEmpty()) return {};
    const Qt::Key code = key[0].key();
    if (code < 0x80 && code > 0x20) return QString(QChar(code)).toLower().toStdString();
    return QKeySequence(code).toString().toLower().toStdString();
}

unsigned long modifierMask(const QKeySequence& key) {
    if (key.isEmpty()) return 0;
    const Qt::KeyboardModifiers modifiers = key[0].keyboardModifiers();
    unsigned long mask = 0;
    if (modifiers & Qt::ControlModifier) mask |= 1048576;
    if (modifiers & Qt::ShiftModifier) mask |= 131072;
    if (modifiers & Qt::AltModifier) mask |= 524288;
    if (modifiers & Qt::MetaModifier) mask |= 262144;
    return mask;
}

}  // namespace

AppMenus::AppMenus(QMenuBar& bar, QWidget& window, EditorModel& model, ShortcutStore& keys, Shell shell, QObject* parent)
    : QObject(parent), bar_(bar), window_(window), model_(model), keys_(keys), shell_(std::move(shell)) {
    for (const Menu menu : allMenus) {
        auto applied = std::make_unique<Applied>();
        applied->menu = bar_.addMenu(QString::fromLatin1(menuTitles[indexOf(menu)]));
        connect(applied->menu, &QMenu::aboutToShow, this, [this, menu] { refresh(menu, true); });
        connect(applied->menu, &QMenu::aboutToHide, this, [this, menu] { refresh(menu); });
        menus_[indexOf(menu)] = std::move(applied);
    }
    refreshAll();

    auto refreshing = [this](std::initializer_list<Menu> menus) {
        return [this, list = std::vector<Menu>(menus)] {
            for (const Menu menu : list) refresh(menu);
        };
    };
    connect(&keys_, &ShortcutStore::changedChanged, this, &AppMenus::refreshAll);
    connect(&model_, &EditorModel::recentProjectsChanged, this, refreshing({Menu::file}));
    connect(qApp, &QApplication::focusChanged, this, refreshing({Menu::edit}));
    connect(&model_, &EditorModel::selectionChanged, this, refreshing({Menu::edit, Menu::clip}));
    connect(&model_, &EditorModel::projectChanged, this, refreshing({Menu::edit, Menu::clip, Menu::mark}));
    for (const auto signal : {&EditorModel::copiedGradeChanged, &EditorModel::mediaSelectionChanged,
                              &EditorModel::folderSelectionChanged, &EditorModel::incomingSelectionChanged,
                              &EditorModel::captionSelectionChanged})
        connect(&model_, signal, this, refreshing({Menu::clip}));
    for (const auto signal : {&EditorModel::thumbnailsChanged, &EditorModel::snappingChanged, &EditorModel::stickyChanged,
                              &EditorModel::skimmingChanged, &EditorModel::audioScrubChanged})
        connect(&model_, signal, this, refreshing({Menu::view}));
}

AppMenus::~AppMenus() = default;

MenuContext AppMenus::context(bool opening) const {
    MenuContext context{model_, keys_, shell_.showAbout, shell_.checkForUpdates, shell_.openSettings, shell_.quit,
                        [] { return QApplication::focusWidget(); }, opening};
    return context;
}

MenuItems AppMenus::build(Menu menu, bool opening) const {
    const MenuContext c = context(opening);
    switch (menu) {
    case Menu::file: return fileCommands(c);
    case Menu::edit: return editCommands(c);
    case Menu::view: return viewCommands(c);
    case Menu::clip: return clipMenu(c);
    case Menu::mark: return markMenu(c);
    case Menu::help: return appInfoCommands(c);
    }
    return {};
}

void AppMenus::refresh(Menu menu, bool opening) { apply(*menus_[indexOf(menu)], build(menu, opening)); }

void AppMenus::refreshAll() {
    for (const Menu menu : allMenus) refresh(menu);
}

QAction* AppMenus::actionAt(Applied& applied, std::size_t index, bool submenu) {
    if (index < applied.actions.size()) return applied.actions[index];
    QAction* action;
    if (submenu) {
        auto nested = std::make_unique<Applied>();
        nested->menu = new QMenu(applied.menu);
        action = nested->menu->menuAction();
        applied.submenus.resize(index + 1);
        applied.submenus[index] = std::move(nested);
    } else {
        action = new QAction(applied.menu);
    }
    applied.menu->addAction(action);
    window_.addAction(action);
    applied.actions.push_back(action);
    applied.handlers.emplace_back();
    // The entry's current action, whatever it is at the moment it is chosen.
    connect(action, &QAction::triggered, this, [&applied, index] {
        if (index < applied.handlers.size() && applied.handlers[index]) {
            const auto handler = applied.handlers[index];
            handler();
        }
    });
    return action;
}

void AppMenus::apply(Applied& applied, MenuItems items) {
    items = pruneMenu(std::move(items));
    for (std::size_t i = 0; i < items.size(); ++i) {
        MenuItem& item = items[i];
        const bool submenu = item.kind == MenuItem::Kind::submenu;
        QAction* action = actionAt(applied, i, submenu);
        if (!action->isVisible()) action->setVisible(true);
        if (action->isSeparator() != item.isDivider()) action->setSeparator(item.isDivider());
        if (action->text() != item.title) action->setText(item.title);
        if (action->objectName() != item.name) action->setObjectName(item.name);
        if (action->isEnabled() != item.enabled) action->setEnabled(item.enabled);
        const bool checkable = item.kind == MenuItem::Kind::toggle;
        if (action->isCheckable() != checkable) action->setCheckable(checkable);
        if (checkable && action->isChecked() != item.checked) action->setChecked(item.checked);
        QKeySequence key;
        if (item.shortcut) {
            if (const auto equivalent = keys_.keyboardShortcut(*item.shortcut)) key = *equivalent;
        } else if (item.fixedKey) {
            key = *item.fixedKey;
        }
        if (action->shortcut() != key) action->setShortcut(key);
        applied.handlers[i] = std::move(item.action);
        if (submenu && i < applied.submenus.size() && applied.submenus[i]) {
            applied.submenus[i]->menu->setTitle(item.title);
            apply(*applied.submenus[i], std::move(item.items));
        }
    }
    for (std::size_t i = items.size(); i < applied.actions.size(); ++i) {
        applied.actions[i]->setVisible(false);
        applied.handlers[i] = nullptr;
    }
}

QMenu* AppMenus::menu(Menu menu) const { return menus_[indexOf(menu)]->menu; }

QAction* AppMenus::action(const QString& name) const {
    std::function<QAction*(const Applied&)> search = [&](const Applied& applied) -> QAction* {
        for (std::size_t i = 0; i < applied.actions.size(); ++i) {
            QAction* action = applied.actions[i];
            if (action->isVisible() && action->objectName() == name) return action;
            if (i < applied.submenus.size() && applied.submenus[i])
                if (QAction* found = search(*applied.submenus[i])) return found;
        }
        return nullptr;
    };
    for (const auto& applied : menus_)
        if (QAction* found = search(*applied)) return found;
    return nullptr;
}

std::vector<std::string> AppMenus::dumpLines() const {
    std::vector<std::string> lines;
    for (QAction* top : bar_.actions()) {
        lines.push_back("MENU " + top->text().toStdString());
        if (!top->menu()) continue;
        for (QAction* entry : top->menu()->actions()) {
            if (!entry->isVisible()) continue;
            const QKeySequence key = entry->shortcut();
            const std::string name = entry->objectName().isEmpty() ? "-" : entry->objectName().toStdString();
            lines.push_back(reportText("MENU    %s [%s %lu] %s%s", entry->text().toStdString().c_str(),
                                       keyText(key).c_str(), modifierMask(key), name.c_str(),
                                       entry->isEnabled() ? "" : " (off)"));
        }
    }
    return lines;
}

}  // namespace lumivane
