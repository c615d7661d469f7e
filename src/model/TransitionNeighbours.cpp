/*
 * Sorts the non-audio clips of each track by end and by start, then answers each lookup with a
 * binary search. The constructors fill both maps through index(), and before() and after() only
 * read them. An entry holds a clip's position in the project's list, which also settles which of
 * several matches wins.
 */
#include "model/TransitionNeighbours.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/TimeGrid.h"

namespace lumivane {

TransitionNeighbours::TransitionNeighbours(const Project& project) : project_(project), half_(halfFrame(project.fps)) {
    index(nullptr);
}

TransitionNeighbours::TransitionNeighbours(const Project& project, const Uuid& track)
    : project_(project), half_(halfFrame(project.fps)) {
    index(&track);
}

// A null track takes in the clips of every track.
void TransitionNeighbours::index(const Uuid* track) {
    for (std::size_t i = 0; i < project_.clips.size(); ++i) {
        const Clip& c = project_.clips[i];
        if (c.kind == ClipKind::audio || (track && c.trackID != *track)) continue;
        ends_[c.trackID].push_back({c.start + c.duration, i});
        starts_[c.trackID].push_back({c.start, i});
    }
    auto byTime = [](const Entry& a, const Entry& b) { return a.time < b.time; };
    for (auto& [id, entries] : ends_) std::sort(entries.begin(), entries.end(), byTime);
    for (auto& [id, entries] : starts_) std::sort(entries.begin(), entries.end(), byTime);
}

// Returns the match listed first in the project, not the one closest in time: of two starts 0 s
// and 0.001 s away, the lower index wins.
const Clip* TransitionNeighbours::nearest(const std::vector<Entry>& entries, double time, const Clip& clip) const {
    // Candidates a little wider than half a frame either way, then the exact test of the scans.
    const double slack = half_ * 1e-6 + 1e-12;
    auto it = std::lower_bound(entries.begin(), entries.end(), time - half_ - slack,
                               [](const Entry& e, double t) { return e.time < t; });
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (; it != entries.end() && it->time <= time + half_ + slack; ++it) {
        const Clip& c = project_.clips[it->index];
        // std::sort may leave equal times in any order, so the smallest index is kept rather than
        // the first hit. The id test matters for a clip no longer than half a frame, whose own end
        // lies within reach of its start.
        if (it->index < best && c.id != clip.id && std::abs(it->time - time) <= half_) best = it->index;
    }
    return best == std::numeric_limits<std::size_t>::max() ? nullptr : &project_.clips[best];
}

const Clip* TransitionNeighbours::before(const Clip& clip) const {
    const auto found = ends_.find(clip.trackID);
    return found == ends_.end() ? nullptr : nearest(found->second, clip.start, clip);
}

const Clip* TransitionNeighbours::after(const Clip& clip) const {
    const auto found = starts_.find(clip.trackID);
    return found == starts_.end() ? nullptr : nearest(found->second, clip.start + clip.duration, clip);
}

}  // namespace lumivane
