// TimelineCanvas: the marker panel, open exactly while the editor's editingMarker names a marker. A new
// marker moves the open panel to its flag without closing it.
#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>

#include "timeline/MarkerPanel.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

namespace {

// Above the anchor (global coordinates), centred on it and kept on the screen; below it when there is no
// room above.
QPoint popupPlace(const QRect& anchor, const QSize& size, const QScreen* screen) {
    const QRect room = screen ? screen->availableGeometry() : QRect(anchor.center() - QPoint(5000, 5000), QSize(10000, 10000));
    int x = anchor.center().x() - size.width() / 2;
    x = std::clamp(x, room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    int y = anchor.top() - size.height();
    if (y < room.top()) y = anchor.bottom() + 1;
    return {x, y};
}

}  // namespace

QRect TimelineCanvas::markerAnchor(double time) const {
    const double x = std::min(width() - 4.0, std::max(xForTime(time), 4.0));
    return QRect(static_cast<int>(std::lround(x)), 0, 8, static_cast<int>(rulerHeight));
}

void TimelineCanvas::editingMarkerChanged() {
    auto* panel = qobject_cast<MarkerPanel*>(markerPopover.data());
    const std::optional<Uuid> id = model_.editingMarker();
    if (!id) {
        if (panel) panel->close();
        return;
    }
    const auto& markers = model_.project().markers;
    const Marker* marker = markers ? markers->find([&](const Marker& m) { return m.id == *id; }) : nullptr;
    if (!marker || !isVisible()) return;
    if (panel && panel->isVisible()) {
        panel->setID(*id);
        placeMarkerPanel();
        return;
    }
    if (panel) panel->deleteLater();
    panel = new MarkerPanel(model_, *id, this);
    panel->setWindowFlags(Qt::Popup);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &MarkerPanel::closed, this, [this, panel] {
        if (markerPopover == panel) popoverDidClose();
    });
    connect(panel, &MarkerPanel::resized, this, [this, panel] {
        if (markerPopover == panel && panel->isVisible()) placeMarkerPanel();
    });
    markerPopover = panel;
    placeMarkerPanel();
    panel->show();
    placeMarkerPanel();  // as the window system has it now
    panel->activateWindow();
    panel->nameField()->setFocus(Qt::PopupFocusReason);
    panel->nameField()->selectAll();
}

void TimelineCanvas::placeMarkerPanel() {
    auto* panel = qobject_cast<MarkerPanel*>(markerPopover.data());
    const std::optional<Uuid> id = model_.editingMarker();
    if (!panel || !id) return;
    const auto& markers = model_.project().markers;
    const Marker* marker = markers ? markers->find([&](const Marker& m) { return m.id == *id; }) : nullptr;
    if (!marker) return;
    // From the size it has once everything in it counts.
    if (QLayout* layout = panel->layout()) layout->activate();
    const QRect anchor = markerAnchor(marker->time);
    const QRect global(mapToGlobal(anchor.topLeft()), anchor.size());
    const QPoint place = popupPlace(global, panel->size(), screen());
    if (panel->pos() != place) panel->move(place);
}

void TimelineCanvas::popoverDidClose() {
    markerPopover = nullptr;
    if (model_.editingMarker()) model_.setEditingMarker(std::nullopt);
    if (isVisible() && QGuiApplication::applicationState() == Qt::ApplicationActive) {
        window()->activateWindow();
        setFocus(Qt::PopupFocusReason);
    }
}

}  // namespace lumivane
