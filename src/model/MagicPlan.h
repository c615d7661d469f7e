#pragma once

#include <memory>
#include <vector>

#include "model/MagicEdit.h"
#include "model/Project.h"

namespace lumivane {

// One step of an assistant plan: its edit, the steps it waits for and its delay in seconds.
struct MagicTask {
    MagicEdit edit;
    std::vector<int> after;
    double delay = 0;
};

// An assistant plan: the project it was made from and its steps in order.
struct MagicPlan {
    Project base;
    std::vector<MagicTask> tasks;

    // Orders the edits as they are into tasks that several cursors can work on at once: a task waits
    // for the nearest earlier tasks it conflicts with (shared clips; overlapping stretches of a track,
    // unless both are plain deletes or both change only clip settings; anything that changes the whole
    // project), leaving out those it already waits for through another task. Runs of two or more ripple
    // deletes become plain deletes and one "Close gaps" change first. Pure: the caller's values stay.
    static MagicPlan schedule(const Project& base, const std::vector<MagicEdit>& edits);

    // Each run of two or more consecutive ripple deletes turned into plain deletes followed by one
    // "Close gaps" change that slides the remaining clips to where the ripple deletes leave them (none
    // when nothing had to move). Other edits pass unchanged.
    static std::vector<MagicEdit> splitRippleRuns(const Project& base, const std::vector<MagicEdit>& edits);

    // So that each cursor of the show handles one clip: every trim-head, trim-tail or remove task that
    // names clips of several link groups becomes one task per group (clips sharing a link id stay
    // together; the groups follow the ids' order), the k-th of them with the task's delay + 0.07 × k.
    // Links are those of the base and of every clip the tasks make or re-link, replayed in order. A task
    // of those kinds naming no clip disappears. Each `after` is re-pointed to all the tasks that replaced
    // the ones it named; an index that names no earlier task is dropped. Pure.
    MagicPlan splitPerClip() const;
};

// A schedule made in two stages, for a planner whose last edits depend on the project its first edits
// leave: each edit is replayed once, for the plan and for the planner's look at the result.
//
//     MagicSchedule schedule(project, edits);
//     schedule.add(levelsFor(schedule.applied()));
//     MagicPlan plan = std::move(schedule).plan();  // MagicPlan::schedule(project, all the edits)
class MagicSchedule {
public:
    MagicSchedule(const Project& base, const std::vector<MagicEdit>& edits);
    MagicSchedule(MagicSchedule&&) noexcept;
    MagicSchedule& operator=(MagicSchedule&&) noexcept;
    ~MagicSchedule();

    // The base with every edit so far applied at 1, runs of ripple deletes as the plan has them.
    const Project& applied() const;
    // Edits after those so far.
    void add(const std::vector<MagicEdit>& more);
    // What MagicPlan::schedule gives for every edit so far.
    MagicPlan plan() &&;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace lumivane
