/*
 * Makes lookup tables over the project's clips once, then answers from them which clips move
 * together with a shot. The tables hold positions in the clip list, so sorting positions gives
 * project order.
 */
#include "assistant/MovableClips.h"

#include <algorithm>

namespace lumivane {

MovableClips::MovableClips(const Project& project) : clips_(project.clips) {
    for (const auto* list : {&project.videoTracks, &project.audioTracks})
        for (const Track& t : *list)
            if (t.locked) locked_.insert(t.id);
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        // Each id has a list because several clips may carry the same one. Positions go in rising,
        // so front() is the id's first clip.
        byID_[clips_[i].id].push_back(i);
        if (clips_[i].linkID) byLink_[*clips_[i].linkID].push_back(i);
    }
}

UuidSet MovableClips::unlockedWithLinked(const Uuid& shot) const {
    UuidSet ids{shot};
    for (const std::size_t i : positions(byID_, shot))
        if (clips_[i].linkID)
            for (const std::size_t p : positions(byLink_, *clips_[i].linkID)) ids.insert(clips_[p].id);
    // With no locked track the shot's id comes back even when no clip has it; otherwise an id
    // stays only through a clip on an unlocked track.
    if (locked_.empty()) return ids;
    UuidSet unlocked;
    for (const Uuid& id : ids)
        for (const std::size_t i : positions(byID_, id))
            if (!locked_.count(clips_[i].trackID)) unlocked.insert(id);
    return unlocked;
}

std::vector<Uuid> MovableClips::inClipOrder(const UuidSet& ids) const {
    std::vector<std::size_t> first;
    for (const Uuid& id : ids)
        if (const auto& at = positions(byID_, id); !at.empty()) first.push_back(at.front());
    std::sort(first.begin(), first.end());
    std::vector<Uuid> ordered;
    for (const std::size_t i : first) ordered.push_back(clips_[i].id);
    return ordered;
}

const std::vector<std::size_t>& MovableClips::positions(const Table& table, const Uuid& key) {
    // Static, so that the reference returned for a missing key stays valid.
    static const std::vector<std::size_t> none;
    const auto found = table.find(key);
    return found == table.end() ? none : found->second;
}

}  // namespace lumivane
