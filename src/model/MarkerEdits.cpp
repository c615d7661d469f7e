/*
 * Edits the optional marker list in place: the first append creates it, changes and removals leave
 * an absent one alone.
 */
#include "model/MarkerEdits.h"

namespace lumivane {

void appendMarker(Project& project, Marker marker) {
    if (!project.markers) project.markers = SharedList<Marker>();
    project.markers->push_back(std::move(marker));
}

void updateMarker(Project& project, const Uuid& id, const std::function<void(Marker&)>& change) {
    if (!project.markers) return;
    if (Marker* marker = project.markers->editFirst([&](const Marker& m) { return m.id == id; })) change(*marker);
}

void removeMarker(Project& project, const Uuid& id) {
    if (!project.markers) return;
    project.markers->removeIf([&](const Marker& m) { return m.id == id; });
    // An absent list and an empty one compare unequal, so keeping an empty one would make the
    // project differ from one without markers.
    if (project.markers->empty()) project.markers.reset();
}

}  // namespace lumivane
