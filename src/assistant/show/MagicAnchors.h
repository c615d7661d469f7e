#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace lumivane {

// The named places of the main window that the agent show, the thinking overlay and the editor lock point
// at: "magicButton", "library", "libraryList", "viewer", "inspector", "addText", and one key per library
// item (its asset id in upper case). Each view puts itself under its key when it is made; it is put
// again whenever it is shown or moves to another parent, so the view that entered its window last
// stands last. Several views may carry one key (the viewer's picture and the full-screen viewer's):
// a lookup answers from the newest entry that is visible (itself and every ancestor shown).
//
// Entries are weak: a view that is freed is skipped, and dropped the next time its key is put. Items
// drawn inside one widget (a list's tiles) are found through their owner, which answers a key's
// rectangle in its own coordinates; they answer when no view carries the key.
//
// Rectangles are in window coordinates: the top-level widget's client area, origin at its top left, y
// down (a view at the top of the window has a small y).
//
// Thread contract: main thread only; header-only so that every view can mark itself.
class MagicAnchors {
public:
    using ItemRect = std::function<std::optional<QRect>(const QString& key)>;

    // Puts the view under the key (an empty key is ignored) and keeps it there: a view shown again or
    // given a new parent is put again, so it moves to the end of the key's list.
    static void put(const QString& key, QWidget* view) {
        if (key.isEmpty() || !view) return;
        add(key, view);
        const QString name = QStringLiteral("magicAnchor:") + key;
        if (!view->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
            auto* watch = new Watch(key, view);
            watch->setObjectName(name);
            view->installEventFilter(watch);
        }
    }

    // Owners of drawn items: `rect` gives an item's rectangle in the owner's coordinates, or none.
    static void putItems(QWidget* owner, ItemRect rect) {
        if (owner) items().push_back({owner, std::move(rect)});
    }

    // The view that answers for the key now: the newest visible entry; none without one.
    static QWidget* view(const QString& key) {
        const auto found = table().find(key);
        if (found == table().end()) return nullptr;
        for (auto entry = found->second.rbegin(); entry != found->second.rend(); ++entry)
            if (*entry && (*entry)->isVisible()) return entry->data();
        return nullptr;
    }

    // The key's rectangle in its window's coordinates: the answering view's bounds, else the first
    // visible item owner that shows the key; none when nothing on screen carries it.
    static std::optional<QRect> frame(const QString& key) {
        if (QWidget* found = view(key)) return inWindow(found, found->rect());
        for (const auto& [owner, rect] : items())
            if (owner && owner->isVisible())
                if (const auto item = rect(key)) return inWindow(owner.data(), *item);
        return std::nullopt;
    }

    // The key's list, oldest first, freed views included (for tests and diagnostics).
    static std::vector<QPointer<QWidget>> entries(const QString& key) {
        const auto found = table().find(key);
        return found == table().end() ? std::vector<QPointer<QWidget>>{} : found->second;
    }

    // Every key that was ever put (the show's picture of the anchors reads it).
    static std::vector<QString> keys() {
        std::vector<QString> out;
        for (const auto& [key, list] : table()) out.push_back(key);
        return out;
    }

private:
    static QRect inWindow(QWidget* view, const QRect& rect) {
        return rect.translated(view->mapTo(view->window(), QPoint(0, 0)));
    }

    static void add(const QString& key, QWidget* view) {
        auto& list = table()[key];
        std::erase_if(list, [&](const QPointer<QWidget>& entry) { return entry.isNull() || entry.data() == view; });
        list.emplace_back(view);
    }

    // Puts its view again when the view is shown or re-parented; a child of the view, freed with it.
    class Watch : public QObject {
    public:
        Watch(QString key, QWidget* view) : QObject(view), key_(std::move(key)) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
                if (auto* widget = qobject_cast<QWidget*>(watched)) add(key_, widget);
            return false;
        }

    private:
        QString key_;
    };

    static std::vector<std::pair<QPointer<QWidget>, ItemRect>>& items() {
        static std::vector<std::pair<QPointer<QWidget>, ItemRect>> owners;
        std::erase_if(owners, [](const auto& entry) { return entry.first.isNull(); });
        return owners;
    }
    static std::map<QString, std::vector<QPointer<QWidget>>>& table() {
        static std::map<QString, std::vector<QPointer<QWidget>>> anchors;
        return anchors;
    }
};

}  // namespace lumivane
