#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// Each shot with its linked clips, less those on locked tracks, as ids in the project's clip order (so
// that plans come out the same every time): what withLinked, unlockedClips and the clip order give,
// looked up in tables made once per run instead of walking every clip for every shot. The project must
// outlive the tables and stay as it is.
class MovableClips {
public:
    explicit MovableClips(const Project& project);

    // The shot, every clip sharing a link with a clip of that id, and none on a locked track:
    // unlockedClips(project, withLinked(project, {shot})).
    UuidSet unlockedWithLinked(const Uuid& shot) const;
    // The ids of the set that name clips, each once, in the order of their first clip.
    std::vector<Uuid> inClipOrder(const UuidSet& ids) const;
    std::vector<Uuid> movableWith(const Uuid& shot) const { return inClipOrder(unlockedWithLinked(shot)); }

private:
    using Table = std::unordered_map<Uuid, std::vector<std::size_t>>;
    static const std::vector<std::size_t>& positions(const Table& table, const Uuid& key);

    const SharedList<Clip>& clips_;
    UuidSet locked_;
    Table byID_, byLink_;
};

}  // namespace lumivane
