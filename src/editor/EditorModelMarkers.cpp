// EditorModel: markers by id, Add Marker and Clear All Markers.
#include <algorithm>
#include <cmath>

#include "editor/EditorModel.h"
#include "model/MarkerEdits.h"

namespace lumivane {

void EditorModel::updateMarker(Project& project, const Uuid& id, const std::function<void(Marker&)>& change) {
    // The qualified name is needed: inside the class, the plain name finds this member and not the
    // free function.
    lumivane::updateMarker(project, id, change);
}

void EditorModel::renameMarkerIn(Project& project, const Uuid& id, const std::string& name) {
    lumivane::updateMarker(project, id, [&](Marker& m) { m.name = name; });
}

void EditorModel::removeMarker(Project& project, const Uuid& id) { lumivane::removeMarker(project, id); }

void EditorModel::deleteMarker(const Uuid& id) {
    // Editing is closed before the marker goes, so editingMarker_ does not keep the id of a
    // removed marker.
    if (editingMarker_ == id) setEditingMarker(std::nullopt);
    commit([&](Project& p) { lumivane::removeMarker(p, id); });
}

void EditorModel::addMarker() {
    const double fps = project_.fps;
    const double t = std::max(0.0, frameAligned(project_, playhead));
    const SharedList<Marker> markers = sortedMarkers(project_);
    // A marker already on this frame opens for editing instead of getting a twin.
    if (const Marker* there = markers.find([&](const Marker& m) { return std::abs(m.time - t) < 0.5 / fps; })) {
        setEditingMarker(there->id);
        return;
    }
    Marker marker;
    marker.id = Uuid::random();
    marker.time = t;
    marker.name = "Marker " + std::to_string(markers.size() + 1);
    marker.tint = Marker::Tint::yellow;
    commit([&](Project& p) { appendMarker(p, marker); });
}

void EditorModel::clearAllMarkers() {
    if (!project_.markers || project_.markers->empty()) return;
    setEditingMarker(std::nullopt);
    commitClearMarkers();
}

void EditorModel::commitClearMarkers() {
    // Leaves the project without a list, not with an empty one.
    commit([](Project& p) { p.markers.reset(); });
}

void EditorModel::setRangeEdgeLive(bool isIn, double t) {
    // With autoEnd false no timer closes the edit, so successive moves of the edge stay one undo
    // step until the edit is ended.
    liveEdit(false, [isIn, t](Project& project) { (isIn ? project.inPoint : project.outPoint) = t; });
}

}  // namespace lumivane
