#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "model/Clip.h"
#include "model/SharedList.h"

namespace lumivane {

// Positions of clips in a clip list, grouped once at the start of an edit so that the edit looks at a
// track's or a link's clips without walking the whole list again. Internal to the model; valid until
// clips are added to or removed from the list.
using Positions = std::vector<std::size_t>;

// Each group in list order.
std::unordered_map<Uuid, Positions> positionsByTrack(const SharedList<Clip>& clips);
std::unordered_map<Uuid, Positions> positionsByLink(const SharedList<Clip>& clips);
// The first clip with each id.
std::unordered_map<Uuid, std::size_t> firstPositionByID(const SharedList<Clip>& clips);

// Sorts positions given in list order by start, ascending; equal starts keep their list order.
void sortByStart(Positions& positions, const SharedList<Clip>& clips);
// The same with each position's start taken from `starts`; positions already in start order (as a
// track's clips mostly are) are left as they are without sorting.
void sortByStart(Positions& positions, const std::vector<double>& starts);

}  // namespace lumivane
