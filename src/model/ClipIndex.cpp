/*
 * Groups clips into lists of positions and orders such lists by time. Each grouping walks the clip
 * list once from the front, so a group comes out in list order. The stable sorts build on that to
 * keep clips with equal starts in list order.
 */
#include "model/ClipIndex.h"

#include <algorithm>

namespace lumivane {

std::unordered_map<Uuid, Positions> positionsByTrack(const SharedList<Clip>& clips) {
    std::unordered_map<Uuid, Positions> byTrack;
    for (std::size_t i = 0; i < clips.size(); ++i) byTrack[clips[i].trackID].push_back(i);
    return byTrack;
}

std::unordered_map<Uuid, Positions> positionsByLink(const SharedList<Clip>& clips) {
    std::unordered_map<Uuid, Positions> byLink;
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].linkID) byLink[*clips[i].linkID].push_back(i);
    return byLink;
}

std::unordered_map<Uuid, std::size_t> firstPositionByID(const SharedList<Clip>& clips) {
    std::unordered_map<Uuid, std::size_t> byID;
    byID.reserve(clips.size());
    // try_emplace leaves an existing entry alone: of clips at positions 2 and 5 with the same id,
    // 2 stays.
    for (std::size_t i = 0; i < clips.size(); ++i) byID.try_emplace(clips[i].id, i);
    return byID;
}

void sortByStart(Positions& positions, const SharedList<Clip>& clips) {
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::size_t a, std::size_t b) { return clips[a].start < clips[b].start; });
}

void sortByStart(Positions& positions, const std::vector<double>& starts) {
    const auto earlier = [&](std::size_t a, std::size_t b) { return starts[a] < starts[b]; };
    if (!std::is_sorted(positions.begin(), positions.end(), earlier))
        std::stable_sort(positions.begin(), positions.end(), earlier);
}

}  // namespace lumivane
