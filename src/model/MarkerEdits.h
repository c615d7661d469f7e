#pragma once

#include <functional>
#include <string>

#include "model/Project.h"

namespace lumivane {

// Edits of the project's markers by id. Each changes the project in place and never fails: an id that
// names no marker changes nothing. They leave `markers` absent rather than empty. Pure; any thread.

// Appends the marker; an absent list becomes a list of one.
void appendMarker(Project& project, Marker marker);
// Runs the change on the first marker with the id, where it stands in the list.
void updateMarker(Project& project, const Uuid& id, const std::function<void(Marker&)>& change);
// Removes every marker with the id, keeping the others in order; an emptied list becomes absent.
void removeMarker(Project& project, const Uuid& id);

}  // namespace lumivane
