#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "model/TimeGrid.h"

namespace lumivane {

// The overlap test behind Project.canPlace, shared by the edits that try out clip positions.
// Internal to the model, and to the timeline's sticky trim, which runs the same test many times a step.

// One clip of a track as the test sees it.
struct PlacementSlot {
    double start = 0;
    double duration = 0;
    std::size_t order = 0;  // position in the clip list: equal starts keep list order
    bool proposed = false;  // moved or placed by the edit being tried
};

inline bool startsBefore(const PlacementSlot& a, const PlacementSlot& b) {
    return a.start < b.start || (a.start == b.start && a.order < b.order);
}

// Sorts a list that is nearly in order already: cheap when few items moved past others.
template <class T, class Less>
void restoreOrder(std::vector<T>& items, Less less) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        T item = items[i];
        std::size_t j = i;
        for (; j > 0 && less(item, items[j - 1]); --j) items[j] = items[j - 1];
        items[j] = item;
    }
}

// Whether the track fits, its slots in start order: neighbours of which at least one is proposed may
// overlap by 1e-6 s at most. Overlaps between two unchanged clips are left as they are.
inline bool neighboursFit(const std::vector<PlacementSlot>& sorted) {
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const PlacementSlot& a = sorted[i - 1];
        const PlacementSlot& b = sorted[i];
        if ((a.proposed || b.proposed) && a.start + a.duration > b.start + shortestLength) return false;
    }
    return true;
}

// How far before time 0 a proposed start may lie.
inline constexpr double startSlack = 1e-9;

}  // namespace lumivane
