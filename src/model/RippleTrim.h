#pragma once

#include <functional>

#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// Edits that work on a span of time or a media length rather than on single clips.

// Removes from...to on the unlocked tracks of the set and moves what follows on them left by its
// length (never before 0). Clip edges within half a frame of from or to are not cut. Clips on other
// tracks, linked partners included, stay.
void rippleTrim(Project& project, const UuidSet& tracks, double from, double to);

// The project cut down to from...to and moved to start at 0: clips split at both ends (linked pairs
// stay linked), markers inside kept and moved, in and out points cleared. A clip that began less than
// half a frame before `from` loses the sliver before 0, so that no clip starts before 0. The project
// itself does not change.
Project cropped(const Project& project, double from, double to);
// The same with the right parts' new ids and links taken from newID (see split).
Project cropped(const Project& project, double from, double to, const std::function<Uuid()>& newID);

}  // namespace lumivane
