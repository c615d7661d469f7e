/*
 * Removes unsupported entries first and tidies the dividers afterwards, because a removal can
 * leave dividers at the edges or side by side.
 */
#include "app/MenuPruning.h"

#include <algorithm>
#include <array>

namespace lumivane {

namespace {

bool isUnsupported(const MenuItem& item) {
    static const std::array<QString, 4> names{QStringLiteral("performClose"), QStringLiteral("closeAll"),
                                              QStringLiteral("startDictation"),
                                              QStringLiteral("orderFrontCharacterPalette")};
    return !item.isDivider() && std::find(names.begin(), names.end(), item.name) != names.end();
}

}  // namespace

MenuItems pruneMenu(MenuItems items) {
    items.erase(std::remove_if(items.begin(), items.end(), isUnsupported), items.end());

    const auto fullScreen = std::find_if(items.begin(), items.end(),
                                         [](const MenuItem& item) { return item.name == QLatin1String("toggleFullScreen"); });
    // The check against begin must come before std::prev, which has no entry to step back to
    // there. The insertion invalidates fullScreen, so it is not used afterwards.
    if (fullScreen != items.end() && fullScreen != items.begin() && !std::prev(fullScreen)->isDivider())
        items.insert(fullScreen, MenuItem::divider());

    while (!items.empty() && items.back().isDivider()) items.pop_back();
    while (!items.empty() && items.front().isDivider()) items.erase(items.begin());
    // Walks backwards so that erasing never shifts an entry still to be checked: A, —, —, —, B
    // loses index 3, then index 2, leaving A, —, B.
    for (std::size_t t = items.size(); t-- > 1;)
        if (items[t].isDivider() && items[t - 1].isDivider()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(t));
    return items;
}

}  // namespace lumivane
