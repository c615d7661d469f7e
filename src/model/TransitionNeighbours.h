#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "model/Project.h"

namespace lumivane {

// The clips next to each clip that transitions look at, found from an index made once per project:
// before() answers as clipBefore and after() as clipAfter (the first such clip in project order), each in
// about log n instead of a scan of every clip. Whoever walks all clips of a project (the timeline build,
// the timeline's drawing) makes one instead of asking the scans per clip.
//
// Holds pointers into the project's clip list: valid while that list is not written. Any thread.
class TransitionNeighbours {
public:
    explicit TransitionNeighbours(const Project& project);
    // The same for the clips of one track only (a clip of another track has no neighbours here).
    TransitionNeighbours(const Project& project, const Uuid& track);

    // The first other non-audio clip on the clip's track that ends within half a frame of its start.
    const Clip* before(const Clip& clip) const;
    // The first other non-audio clip on the clip's track that starts within half a frame of its end.
    const Clip* after(const Clip& clip) const;

private:
    struct Entry {
        double time;        // the clip's end (for before) or start (for after)
        std::size_t index;  // in project order
    };
    const Clip* nearest(const std::vector<Entry>& entries, double time, const Clip& clip) const;
    void index(const Uuid* track);

    const Project& project_;
    double half_ = 0;
    std::unordered_map<Uuid, std::vector<Entry>> ends_;    // per track, by end
    std::unordered_map<Uuid, std::vector<Entry>> starts_;  // per track, by start
};

}  // namespace lumivane
