#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace lumivane {

// The on-screen targets of the agent show, by key ("library", "inspector", "viewer", "magicButton"):
// each view registers itself when it is made, and the show looks the widget up when it points at it.
// Entries are weak: a view that is gone reads as none. Main thread only.
class MagicAnchors {
public:
    static void put(const QString& key, QWidget* widget) { table()[key] = widget; }
    static QWidget* find(const QString& key) {
        const auto found = table().find(key);
        return found == table().end() ? nullptr : found->second.data();
    }

    // Items drawn inside one widget (a list's rows) are found through the widget: `rect` gives an item's
    // rectangle in the owner's coordinates, or none when the owner does not show that key.
    using ItemRect = std::function<std::optional<QRect>(const QString& key)>;
    static void putItems(QWidget* owner, ItemRect rect) { items().push_back({owner, std::move(rect)}); }
    // The widget showing the key and the key's rectangle in it: a registered widget's whole rectangle,
    // else the first item owner still alive that shows it.
    static std::optional<std::pair<QWidget*, QRect>> findRect(const QString& key) {
        if (QWidget* widget = find(key)) return std::pair{widget, widget->rect()};
        for (const auto& [owner, rect] : items())
            if (owner)
                if (const auto found = rect(key)) return std::pair{owner.data(), *found};
        return std::nullopt;
    }

private:
    static std::vector<std::pair<QPointer<QWidget>, ItemRect>>& items() {
        static std::vector<std::pair<QPointer<QWidget>, ItemRect>> owners;
        std::erase_if(owners, [](const auto& entry) { return entry.first.isNull(); });
        return owners;
    }
    static std::map<QString, QPointer<QWidget>>& table() {
        static std::map<QString, QPointer<QWidget>> anchors;
        return anchors;
    }
};

}  // namespace lumivane
