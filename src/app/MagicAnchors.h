#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>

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

private:
    static std::map<QString, QPointer<QWidget>>& table() {
        static std::map<QString, QPointer<QWidget>> anchors;
        return anchors;
    }
};

}  // namespace lumivane
