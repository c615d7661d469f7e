/*
 * Compares two clip lists by id; once the counts match, looking up each left id on the right
 * proves both hold the same ids.
 */
#include "model/SameClips.h"

#include "model/ProjectQueries.h"

namespace lumivane {

bool sameClipsByID(const Project& a, const Project& b) {
    const auto left = clipsByID(a.clips), right = clipsByID(b.clips);
    if (left.size() != right.size()) return false;
    for (const auto& [id, clip] : left) {
        const auto found = right.find(id);
        if (found == right.end() || !(*found->second == *clip)) return false;
    }
    return true;
}

}  // namespace lumivane
